/*
 * Builds a folder of trigger files in memory and then writes it to disk. MakeCorpus calls the Add
 * functions in a fixed order; they join heads of three 256-byte fields to bodies of chosen sizes
 * and note in words how each file was made. They draw from one generator passed along, so a change
 * in the order or number of draws changes the files made after it, even for the same seed.
 * LayOutCorpus then makes the folders, writes the files, sets their attributes and opens the
 * handles that hold some of them.
 */
#include "hostile_corpus.h"

#include "scratch_directory.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr std::size_t FIELD = 256;
constexpr std::size_t PIECE = 4095;

int Between(std::mt19937& rng, int low, int high)
{
    return std::uniform_int_distribution<int>(low, high)(rng);
}

char AnyByte(std::mt19937& rng)
{
    return static_cast<char>(Between(rng, 0, 255));
}

// Leaves out 0, so that Text never holds a NUL by chance and the NUL positions noted by PlaceNuls
// are exact.
char TextByte(std::mt19937& rng)
{
    return static_cast<char>(Between(rng, 1, 255));
}

std::string Text(std::mt19937& rng, std::size_t length)
{
    std::string text(length, '\0');
    for (char& c : text)
        c = TextByte(rng);
    return text;
}

// Text with many of the two characters the menu entry escapes.
std::string MenuHostileText(std::mt19937& rng, std::size_t length)
{
    std::string text(length, '\0');
    for (char& c : text) {
        // Two of the four picks give | or $, so about half of the bytes need escaping.
        int pick = Between(rng, 0, 3);
        c = pick == 0 ? '|' : pick == 1 ? '$' : TextByte(rng);
    }
    return text;
}

// Text, then its NUL, then what follows it in the field.
std::string Field(std::string_view text, std::string_view afterNul = "")
{
    std::string field(text);
    // A text of 256 bytes fills the field and gets no NUL; one of 255 bytes gets its NUL as the
    // last byte.
    if (field.size() < FIELD)
        field += '\0';
    field += afterNul;
    field.resize(FIELD, '\0');
    return field;
}

// Sets what to a description of the field. The result is 256 bytes long in each case, so the next
// field starts where the format has it.
std::string RandomField(std::mt19937& rng, std::string& what)
{
    switch (Between(rng, 0, 7)) {
    case 0:
        what = "empty";
        return Field("");
    case 1: {
        std::size_t length = Between(rng, 1, 20);
        what = "text " + std::to_string(length);
        return Field(Text(rng, length));
    }
    case 2: {
        std::size_t length = Between(rng, 0, 254);
        // One byte goes to the NUL: a length of 254 leaves 256 - 254 - 1 = 1 byte of garbage.
        // Unlike text bytes, these may be 0 too.
        std::string garbage(FIELD - length - 1, '\0');
        for (char& c : garbage)
            c = AnyByte(rng);
        what = "text " + std::to_string(length) + ", garbage after its NUL";
        return Field(Text(rng, length), garbage);
    }
    case 3:
        what = "255 bytes and NUL";
        return Field(Text(rng, 255));
    case 4:
        what = "256 bytes without NUL";
        return Field(Text(rng, 256));
    case 5:
        what = "254 bytes, NUL, one byte after it";
        return Field(Text(rng, 254), std::string(1, TextByte(rng)));
    case 6: {
        std::size_t length = Between(rng, 1, 256);
        what = std::to_string(length) + " bytes full of | and $";
        return Field(MenuHostileText(rng, length));
    }
    default:
        what = "empty, garbage after its NUL";
        return Field("", Text(rng, FIELD - 1));
    }
}

std::string Head(std::mt19937& rng, std::string& what)
{
    std::string name, description, title;
    std::string head = RandomField(rng, name);
    head += RandomField(rng, description);
    head += RandomField(rng, title);
    what = "name: " + name + "; description: " + description + "; title: " + title;
    return head;
}

std::size_t RandomBodySize(std::mt19937& rng, int maxPieces)
{
    switch (Between(rng, 0, 2)) {
    case 0: {
        // Lands on a whole number of pieces or one byte to either side: 2 pieces and -1 give 8189
        // bytes. Zero pieces and -1 would give -1, which max turns into 0 before the cast to an
        // unsigned type.
        long size = static_cast<long>(PIECE) * Between(rng, 0, maxPieces) + Between(rng, -1, 1);
        return static_cast<std::size_t>(std::max(0L, size));
    }
    case 1:
        return Between(rng, 0, 64);
    default:
        return Between(rng, 0, static_cast<int>(PIECE) * 3 + 5);
    }
}

// Puts NULs into a body of text bytes; says where.
void PlaceNuls(std::mt19937& rng, std::string& body, std::string& what)
{
    std::vector<std::size_t> places;
    // An empty body takes case 0, since cases 1 and 2 would ask Between for a place from 0 to -1.
    switch (body.empty() ? 0 : Between(rng, 0, 4)) {
    case 0:
        break;
    case 1:
        places.push_back(Between(rng, 0, static_cast<int>(body.size()) - 1));
        break;
    case 2:
        for (int n = Between(rng, 2, 8); n > 0; --n)
            places.push_back(Between(rng, 0, static_cast<int>(body.size()) - 1));
        break;
    case 3:
        // At, just before and just after the ends of the reading pieces.
        for (std::size_t end = PIECE; end <= body.size() + 1; end += PIECE)
            for (std::size_t at : {end - 1, end, end + 1})
                if (at < body.size() && Between(rng, 0, 1))
                    places.push_back(at);
        break;
    default:
        std::fill(body.begin(), body.end(), '\0');
        what += ", all NUL";
        return;
    }
    // Random places can repeat; sorted and made unique, each is listed once and in rising order.
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
    if (places.empty())
        return;
    what += ", NUL at";
    for (std::size_t at : places) {
        body[at] = '\0';
        what += ' ';
        what += std::to_string(at);
    }
}

std::string Numbered(const char* format, int number)
{
    char name[64];
    std::snprintf(name, sizeof name, format, number);
    return name;
}

void AddFile(Corpus& corpus, std::string path, std::string bytes, std::string what)
{
    CorpusFile file;
    file.path = std::move(path);
    file.bytes = std::move(bytes);
    file.what = std::move(what);
    corpus.files.push_back(std::move(file));
}

// A file of the given size whose head is a valid-looking one, cut short.
void AddShortFile(Corpus& corpus, std::mt19937& rng, int number, std::size_t size)
{
    std::string what;
    // size must stay below the 768 bytes of a whole head, so that the file ends somewhere inside
    // its three fields.
    std::string bytes = Head(rng, what).substr(0, size);
    AddFile(corpus, Numbered("short%03d.trig", number), bytes, "size " + std::to_string(size) + ", a head cut short");
}

void AddBoundaryFiles(Corpus& corpus, std::mt19937& rng, int maxPieces)
{
    // Counts the files really made, so the names stay consecutive although size -1 is skipped:
    // maxPieces 4 gives 14 files, edge000.trig to edge013.trig.
    int number = 0;
    for (int pieces = 0; pieces <= maxPieces; ++pieces)
        for (int offset : {-1, 0, 1}) {
            long size = static_cast<long>(PIECE) * pieces + offset;
            if (size < 0)
                continue;
            std::string what;
            std::string bytes = Head(rng, what) + Text(rng, static_cast<std::size_t>(size));
            AddFile(corpus, Numbered("edge%03d.trig", number++), bytes,
                    "size 768 + " + std::to_string(size) + " (" + std::to_string(pieces) + " x 4095 " +
                        (offset < 0   ? "- 1"
                         : offset > 0 ? "+ 1"
                                      : "") +
                        "); " + what);
        }
}

void AddEveryByteFiles(Corpus& corpus)
{
    // ascending and descending are 255 bytes long, which leaves room for a field's NUL. Twenty
    // runs make bodies of 5100 and 5120 bytes, longer than one 4095-byte piece.
    std::string ascending, descending, every;
    for (int byte = 1; byte <= 255; ++byte) {
        ascending += static_cast<char>(byte);
        descending += static_cast<char>(256 - byte);
    }
    for (int round = 0; round < 20; ++round)
        for (int byte = 0; byte <= 255; ++byte)
            every += static_cast<char>(byte);
    std::string textBody;
    for (int round = 0; round < 20; ++round)
        textBody += ascending;
    AddFile(corpus, "bytes1.trig", Field(ascending) + Field(descending) + Field(ascending) + textBody,
            "bytes 1 to 255 in every field and the body");
    AddFile(corpus, "bytes2.trig", Field(descending) + Field(ascending) + Field("") + every,
            "bytes 0 to 255 in the body, 20 times");
}

void AddHeldFiles(Corpus& corpus, std::mt19937& rng)
{
    struct Held {
        const char* name;
        Holding holding;
        const char* what;
    } held[] = {
        {"held-exclusive.trig", Holding::Exclusive, "held open for reading without sharing"},
        {"held-reader.trig", Holding::SharedReader, "held open by a sharing reader"},
        {"held-writer.trig", Holding::SharedWriter, "held open by a sharing writer"},
        {"held-attributes.trig", Holding::AttributesOnly, "held open for its attributes only"},
    };
    for (const Held& h : held) {
        std::string what;
        AddFile(corpus, h.name, Head(rng, what) + Text(rng, Between(rng, 0, 100)), std::string(h.what) + "; " + what);
        // AddFile leaves holding at None, so it is set on the file just added.
        corpus.files.back().holding = h.holding;
    }
}

void AddAttributeFiles(Corpus& corpus, std::mt19937& rng)
{
    struct Marked {
        const char* name;
        DWORD attributes;
        const char* what;
    } marked[] = {
        {"read-only.trig", FILE_ATTRIBUTE_READONLY, "read-only"},
        {"hidden.trig", FILE_ATTRIBUTE_HIDDEN, "hidden"},
        {"system.trig", FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY,
         "system, hidden and read-only"},
        {"UPPER.TRIG", FILE_ATTRIBUTE_NORMAL, "extension in capitals"},
    };
    for (const Marked& m : marked) {
        std::string what;
        AddFile(corpus, m.name, Head(rng, what) + Text(rng, Between(rng, 0, 100)), std::string(m.what) + "; " + what);
        corpus.files.back().attributes = m.attributes;
    }
}

void AddSubFolders(Corpus& corpus, std::mt19937& rng)
{
    // Both folder names end in .trig, so a search by extension meets folders as well as files. The
    // second must be listed here because inner.trig is written into it.
    corpus.folders.push_back("empty-folder.trig");
    corpus.folders.push_back("folder.trig");
    std::string what;
    AddFile(corpus, "folder.trig\\inner.trig", Head(rng, what) + "inside", "valid file in a sub-folder; " + what);
    corpus.files.back().inSubFolder = true;
}

void AddRandomFile(Corpus& corpus, std::mt19937& rng, int number, int maxPieces)
{
    std::string what;
    std::string head = Head(rng, what);
    std::string body = Text(rng, RandomBodySize(rng, maxPieces));
    std::string bodyWhat = "body " + std::to_string(body.size());
    PlaceNuls(rng, body, bodyWhat);
    AddFile(corpus, Numbered("random%05d.trig", number), head + body, what + "; " + bodyWhat);
}

}  // namespace

// Round 0 with generated 1500 and maxPieces 4 gives 768 + 14 + 2 + 4 + 4 + 1 + 1500 = 2293 files.
Corpus MakeCorpus(std::mt19937& rng, int round, int generated, int maxPieces)
{
    Corpus corpus;
    if (round == 0) {
        for (int size = 0; size < 768; ++size)
            AddShortFile(corpus, rng, size, size);
    } else {
        // Sizes are drawn here and may repeat, so the names follow the count and not the size.
        for (int number = 0; number < 40; ++number)
            AddShortFile(corpus, rng, number, Between(rng, 0, 767));
    }
    AddBoundaryFiles(corpus, rng, maxPieces);
    AddEveryByteFiles(corpus);
    AddHeldFiles(corpus, rng);
    AddAttributeFiles(corpus, rng);
    AddSubFolders(corpus, rng);
    for (int number = 0; number < generated; ++number)
        AddRandomFile(corpus, rng, number, maxPieces);
    return corpus;
}

namespace {

// Opens the file in this process with the access and sharing that holding stands for; it stays
// held for as long as the caller keeps the returned handle.
UniqueHandle HoldCorpusFile(const std::string& path, Holding holding)
{
    DWORD access = 0, share = 0;
    switch (holding) {
    case Holding::None:
        return UniqueHandle();
    case Holding::Exclusive:
        access = GENERIC_READ;
        break;
    case Holding::SharedReader:
        access = GENERIC_READ;
        share = FILE_SHARE_READ | FILE_SHARE_WRITE;
        break;
    case Holding::SharedWriter:
        access = GENERIC_WRITE;
        share = FILE_SHARE_READ | FILE_SHARE_WRITE;
        break;
    case Holding::AttributesOnly:
        access = FILE_READ_ATTRIBUTES;
        break;
    }
    return UniqueHandle(CreateFileA(path.c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr));
}

}  // namespace

// Stops at the first failure and leaves in place what it has made so far. The caller must keep
// holders until the plug-in has loaded, or the held files are no longer held.
std::string LayOutCorpus(const Corpus& corpus, const std::string& folder, std::vector<UniqueHandle>& holders)
{
    for (const std::string& subFolder : corpus.folders)
        if (!MakeDirectory(folder + subFolder))
            return "cannot make " + subFolder;
    for (const CorpusFile& file : corpus.files) {
        std::string path = folder + file.path;
        // The contents come first: a read-only file cannot be opened for writing, and an exclusive
        // holder would shut this write out.
        if (!WriteBytesToFile(path, file.bytes))
            return "cannot write " + file.path;
        if (file.attributes != FILE_ATTRIBUTE_NORMAL && !SetFileAttributesA(path.c_str(), file.attributes))
            return "cannot set the attributes of " + file.path;
        if (file.holding != Holding::None) {
            holders.push_back(HoldCorpusFile(path, file.holding));
            if (!holders.back().Valid())
                return "cannot hold " + file.path + " open (error " + std::to_string(GetLastError()) + ")";
        }
    }
    return "";
}
