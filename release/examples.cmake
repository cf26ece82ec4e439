# The example triggers: the release zip's Lumbrel-examples/ and the demo hub's
# triggers. Texts are bytes of the Windows code page 1252, lines end in
# CR LF as the editor saves them.
string(ASCII 128 EURO)
string(ASCII 150 EN_DASH)
string(ASCII 171 LEFT_GUILLEMET)
string(ASCII 187 RIGHT_GUILLEMET)
string(ASCII 233 E_ACUTE)

# add_example_trigger(NAME DESCRIPTION TITLE TEXT); an empty TITLE gives a
# trigger without a menu entry.
add_example_trigger(rules "The rules of this hub" "Hub rules"
    "1. Be friendly.\r\n2. Share what you can.\r\n3. No spam, no flooding.")
add_example_trigger(faq "Questions and answers" "FAQ"
    "Q: How do I share files?\r\nA: Settings ${RIGHT_GUILLEMET} Sharing, then add a folder.\r\nQ: Is there a caf${E_ACUTE}?\r\nA: Next to the ${LEFT_GUILLEMET}help${RIGHT_GUILLEMET} desk ${EN_DASH} open 8${EN_DASH}18 h, coffee 2 ${EURO}.")
add_example_trigger(motd "Message of the day" ""
    "Welcome to this hub. Write !help for the commands.")
# The two characters NMDC reserves, in a menu title.
add_example_trigger(price "What things cost" "Prices | in $"
    "Everything on this hub is free.")
