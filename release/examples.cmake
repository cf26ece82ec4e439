# The example triggers: the release zip's Lumbrel-examples/ and the demo hub's
# triggers. Their texts are plain ASCII, the same bytes in every code page a
# hub may run in (1250, 1251, 1252...), so that each reads right on any hub;
# lines end in CR LF as the editor saves them.

# add_example_trigger(NAME DESCRIPTION TITLE TEXT); an empty TITLE gives a
# trigger without a menu entry.
add_example_trigger(rules "The rules of this hub" "Hub rules"
    "1. Be friendly.\r\n2. Share what you can.\r\n3. No spam, no flooding.")
add_example_trigger(faq "Questions and answers" "FAQ"
    "Q: How do I share files?\r\nA: Settings > Sharing, then add a folder.\r\nQ: Is there a cafe?\r\nA: Next to the help desk, open 8-18 h, coffee 2 EUR.")
add_example_trigger(motd "Message of the day" ""
    "Welcome to this hub. Write !help for the commands.")
# The two characters NMDC reserves, in a menu title.
add_example_trigger(price "What things cost" "Prices | in $"
    "Everything on this hub is free.")
