/*
 * Checks the patient record's fields, its modified flag and its byte stream form. StreamFields
 * builds the expected bytes by hand with the Put helpers and never calls TPatient, so a mistake
 * made alike in saving and loading cannot cancel itself out. Loaded and Saved convert between
 * records and bytes, and most stream tests compare their output with Encode. Loading also serves
 * to reach fields that the tests do not set directly, and to start from a record whose modified
 * flag is still clear.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "base/checked.h"
#include "base/datetime.h"
#include "records/memory_stream.h"
#include "records/patient_record.h"

using namespace ecg;

namespace {

using Bytes = std::vector<uint8_t>;

// Appends the low n bytes of v, lowest first: 0x01020304 with n = 4 gives 04 03 02 01. Signed
// callers first cast to the unsigned type of the same width.
void PutLe(Bytes& b, uint64_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// The length byte counts bytes, not characters, so a two-letter Cyrillic text in UTF-8 has length
// 4. Texts must stay within 255 bytes to fit it.
void PutText(Bytes& b, const std::string& t) {
    b.push_back(static_cast<uint8_t>(t.size()));
    b.insert(b.end(), t.begin(), t.end());
}
// Copies the bit pattern with memcpy, which avoids an aliasing violation and carries not-a-number
// values through as well.
void PutDouble(Bytes& b, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    PutLe(b, bits, 8);
}

// The stream form written field by field; `texts` are the 14 texts in
// stream order.
struct StreamFields {
    int32_t id = 0;
    // Index 0 is the full name and index n is PatientStringN, so texts[4] matches
    // SetPatientString4.
    std::vector<std::string> texts = std::vector<std::string>(14);
    double birth = 0;
    uint8_t byte = 0;
    int16_t gender = 0, constitution = 0, word = 0;
    // The stream holds eight bytes here, although a new record holds five in memory.
    Bytes bytes = Bytes(8, 0);
    int32_t number = 0;

    // The order of the calls is the format: nothing in the stream marks a field, so one field out
    // of place shifts everything after it. The fixed-width fields take 31 bytes and the fourteen
    // length bytes bring an empty record to 45.
    Bytes Encode() const {
        Bytes b;
        PutLe(b, static_cast<uint32_t>(id), 4);
        for (int i = 0; i < 7; ++i) PutText(b, texts[i]);
        PutDouble(b, birth);
        b.push_back(byte);
        PutLe(b, static_cast<uint16_t>(gender), 2);
        for (int i = 7; i < 10; ++i) PutText(b, texts[i]);
        PutLe(b, static_cast<uint16_t>(constitution), 2);
        b.insert(b.end(), bytes.begin(), bytes.end());
        PutLe(b, static_cast<uint32_t>(number), 4);
        PutText(b, texts[10]);
        PutText(b, texts[11]);
        PutLe(b, static_cast<uint16_t>(word), 2);
        PutText(b, texts[12]);
        PutText(b, texts[13]);
        return b;
    }
};

// Reads from the start of a fresh stream. The modified flag of the returned record is whatever
// loading left in it.
TPatient Loaded(const Bytes& b) {
    TPatient p;
    TMemoryStream s(b);
    p.LoadPatientFromStream(s);
    return p;
}

// Returns the bytes by value, because the stream is a temporary that is gone at the end of the
// statement.
Bytes Saved(const TPatient& p) { return p.SavePatientToStream().Bytes(); }

// Every field set through its setter, with values that differ from a new
// record's.
void Populate(TPatient& p) {
    p.SetPatientId(-123456);
    p.SetPatientFullName("Иванов Иван Иванович");
    // The texts at stream indexes 1 and 2 are not set here and stay empty. Tests that need them
    // load a StreamFields instead.
    p.SetPatientString3("s3");
    p.SetPatientString4("s4");
    p.SetPatientString5("s5");
    p.SetPatientString6("s6");
    p.SetPatientBirthDate(EncodeDate(1951, 1, 2) + EncodeTime(6, 30, 0, 0));
    p.SetPatientByte(200);
    p.SetPatientGender(TGenderEnum::FEMALE);
    p.SetPatientString7("s7");
    p.SetPatientString8("s8");
    p.SetPatientString9("s9");
    p.SetPatientConstitution(TConstitutionEnum::ASTENIC);
    // Eight bytes, the stream's own width, so that a round trip gives back an array of the same
    // length.
    p.SetPatientBytes({1, 2, 3, 4, 5, 6, 7, 8});
    p.SetPatientNumber(77);
    p.SetPatientString10("s10");
    p.SetPatientString11("s11");
    // A negative value shows that the sign survives the unsigned 16-bit form in the stream.
    p.SetPatientWord(-2);
    p.SetPatientString12("s12");
    p.SetPatientString13("s13");
}

}  // namespace

TEST(PatientRecord, NewRecord) {
    const TPatient p;
    EXPECT_FALSE(p.GetPatientModified());
    EXPECT_EQ(p.GetPatientBytes(), Bytes(5, 0));
    const TMemoryStream s = p.SavePatientToStream();
    // 4 + 14 x 1 + 8 + 1 + 2 + 2 + 8 + 4 + 2: every text a single zero byte.
    EXPECT_EQ(s.Bytes(), Bytes(45, 0));
    // Saving leaves the position at the end. A caller must set it back before reading the record
    // from the same stream.
    EXPECT_EQ(s.Position(), 45u);
}

TEST(PatientRecord, StreamLayout) {
    TPatient p;
    // Four different bytes, so a wrong byte order cannot pass unnoticed.
    p.SetPatientId(0x01020304);
    p.SetPatientFullName("AB");
    p.SetPatientString4("four");
    p.SetPatientBirthDate(1.5);
    p.SetPatientByte(9);
    p.SetPatientGender(TGenderEnum::MALE);
    p.SetPatientString9("nine");
    p.SetPatientConstitution(TConstitutionEnum::STENUNDEFINED);
    p.SetPatientBytes({10, 11, 12, 13, 14});  // five bytes: three zeros follow in the stream
    p.SetPatientNumber(-1);
    p.SetPatientWord(0x1234);
    p.SetPatientString13("end");

    StreamFields f;
    f.id = 0x01020304;
    f.texts[0] = "AB";
    f.texts[4] = "four";
    f.texts[9] = "nine";
    f.texts[13] = "end";
    f.birth = 1.5;
    f.byte = 9;
    // MALE is stored as 1, and STENUNDEFINED in the next line as 3.
    f.gender = 1;
    f.constitution = 3;
    f.bytes = {10, 11, 12, 13, 14, 0, 0, 0};
    f.number = -1;
    f.word = 0x1234;
    const Bytes expected = f.Encode();
    ASSERT_EQ(Saved(p), expected);
    EXPECT_EQ(expected[0], 0x04);  // little-endian
    EXPECT_EQ(expected[3], 0x01);
}

TEST(PatientRecord, ChangeFlagOfTheSetters) {
    // `same` sets the value a new record already has and must not raise the flag. `different` then
    // changes the field and must raise it. Even tiny changes count, such as 1e-9 in the birth
    // date.
    struct Case {
        const char* field;
        std::function<void(TPatient&)> same;
        std::function<void(TPatient&)> different;
    } cases[] = {
        {"PatientId", [](TPatient& p) { p.SetPatientId(0); }, [](TPatient& p) { p.SetPatientId(1); }},
        {"PatientFullName", [](TPatient& p) { p.SetPatientFullName(""); },
         [](TPatient& p) { p.SetPatientFullName("A"); }},
        {"PatientString3", [](TPatient& p) { p.SetPatientString3(""); }, [](TPatient& p) { p.SetPatientString3(" "); }},
        {"PatientString6", [](TPatient& p) { p.SetPatientString6(""); }, [](TPatient& p) { p.SetPatientString6("x"); }},
        {"PatientBirthDate", [](TPatient& p) { p.SetPatientBirthDate(0); },
         [](TPatient& p) { p.SetPatientBirthDate(1e-9); }},
        {"PatientByte", [](TPatient& p) { p.SetPatientByte(0); }, [](TPatient& p) { p.SetPatientByte(255); }},
        {"PatientGender", [](TPatient& p) { p.SetPatientGender(TGenderEnum::FEMALE); },
         [](TPatient& p) { p.SetPatientGender(TGenderEnum::UNDEFINED); }},
        {"PatientString8", [](TPatient& p) { p.SetPatientString8(""); },
         [](TPatient& p) { p.SetPatientString8("ё"); }},
        {"PatientConstitution", [](TPatient& p) { p.SetPatientConstitution(TConstitutionEnum::NORMOSTENIC); },
         [](TPatient& p) { p.SetPatientConstitution(TConstitutionEnum::HYPERSTENIC); }},
        {"PatientNumber", [](TPatient& p) { p.SetPatientNumber(0); }, [](TPatient& p) { p.SetPatientNumber(-1); }},
        {"PatientString11", [](TPatient& p) { p.SetPatientString11(""); },
         [](TPatient& p) { p.SetPatientString11("x"); }},
        {"PatientWord", [](TPatient& p) { p.SetPatientWord(0); }, [](TPatient& p) { p.SetPatientWord(-32768); }},
        {"PatientString13", [](TPatient& p) { p.SetPatientString13(""); },
         [](TPatient& p) { p.SetPatientString13("x"); }},
    };
    for (const auto& c : cases) {
        // A new record for each field, so a flag raised by one setter cannot hide another that
        // fails to raise it.
        TPatient p;
        c.same(p);
        EXPECT_FALSE(p.GetPatientModified()) << c.field << " set to its own value";
        c.different(p);
        EXPECT_TRUE(p.GetPatientModified()) << c.field << " changed";
    }

    // The byte array always counts as a change, even with the same bytes.
    TPatient p;
    p.SetPatientBytes(p.GetPatientBytes());
    EXPECT_TRUE(p.GetPatientModified());
    // The setter takes the array at any length, so two bytes stay two bytes in memory.
    p.SetPatientBytes({1, 2});
    EXPECT_EQ(p.GetPatientBytes(), (Bytes{1, 2}));

    // A not-a-number birth date never equals itself: setting it again counts
    // as a change (the record is loaded so that it starts unmodified).
    StreamFields f;
    f.birth = std::numeric_limits<double>::quiet_NaN();
    TPatient q = Loaded(f.Encode());
    // Loading does not raise the flag for the birth date, so the flag seen below can only come
    // from the setter.
    ASSERT_FALSE(q.GetPatientModified());
    ASSERT_TRUE(std::isnan(q.GetPatientBirthDate()));
    q.SetPatientBirthDate(std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(q.GetPatientModified());
}

// Both fields are 16 bits wide, from -32768 to 32767. The values 70000 and -40000 must throw
// instead of wrapping.
TEST(PatientRecord, EnumerationsOutsideSixteenBitsAreRangeErrors) {
    TPatient p;
    EXPECT_THROW(p.SetPatientGender(static_cast<TGenderEnum>(70000)), RangeError);
    EXPECT_THROW(p.SetPatientConstitution(static_cast<TConstitutionEnum>(-40000)), RangeError);
    // A refused value leaves the field as it was, which is 0 in a new record. The lower limit
    // -32768 itself is accepted below.
    EXPECT_EQ(p.GetPatientGender(), 0);
    EXPECT_EQ(p.GetPatientConstitution(), 0);
    p.SetPatientGender(static_cast<TGenderEnum>(-32768));
    EXPECT_EQ(p.GetPatientGender(), -32768);
}

TEST(PatientRecord, LettersTextsAndNameParts) {
    struct Case { TGenderEnum g; const char* letter; } cases[] = {
        {TGenderEnum::FEMALE, "Ж"}, {TGenderEnum::MALE, "M"}, {TGenderEnum::UNDEFINED, "M"}, {TGenderEnum::GSize, "M"},
    };
    for (const auto& c : cases) {
        TPatient p;
        p.SetPatientGender(c.g);
        EXPECT_EQ(p.GetGenderLetter(), c.letter) << static_cast<int>(c.g);
    }
    for (auto c : {TConstitutionEnum::NORMOSTENIC, TConstitutionEnum::HYPERSTENIC, TConstitutionEnum::ASTENIC,
                   TConstitutionEnum::STENUNDEFINED}) {
        TPatient p;
        p.SetPatientConstitution(c);
        EXPECT_EQ(p.GetConstitutionText(), "Нормостеник");
    }

    // A second word of exactly two letters is taken as two initials, so "xy" gives "X" and "Y",
    // while "ijk" stays a whole name. Only ASCII letters are put in upper case, so "Петров" keeps
    // its small letters. Missing parts come back empty.
    struct Name { const char* full; const char* s; const char* n; const char* p; } names[] = {
        {"abcd ijk efgh", "ABCD", "IJK", "EFGH"},
        {"  abcd xy ", "ABCD", "X", "Y"},
        {"Петров ИП", "Петров", "И", "П"},
        {"abcd", "ABCD", "", ""},
    };
    for (const auto& c : names) {
        TPatient p;
        p.SetPatientFullName(c.full);
        std::string s, n, pat;
        p.SplitPatientFullName(s, n, pat);
        EXPECT_EQ(s, c.s) << c.full;
        EXPECT_EQ(n, c.n) << c.full;
        EXPECT_EQ(pat, c.p) << c.full;
    }
}

TEST(PatientRecord, AssignPatient) {
    // From an identical record: flagged all the same (the byte array always
    // flags).
    {
        TPatient target;
        const TPatient source;
        target.AssignPatient(source);
        EXPECT_TRUE(target.GetPatientModified());
    }
    // From a record that differs only in the fields copied directly: every
    // value arrives.
    {
        // Built through the stream so that the texts at indexes 1 and 2 can be filled.
        StreamFields f;
        f.id = 5;
        f.texts[0] = "FULL NAME";
        f.texts[1] = "one";
        f.texts[2] = "two";
        f.bytes = {0, 0, 0, 0, 0, 0, 0, 0};
        const TPatient source = Loaded(f.Encode());
        TPatient target;
        target.AssignPatient(source);
        EXPECT_EQ(target.GetPatientId(), 5);
        EXPECT_EQ(target.GetPatientFullName(), "FULL NAME");
        // Comparing the saved bytes covers the two texts that are not read through a getter here.
        EXPECT_EQ(Saved(target), f.Encode());  // "one" and "two" copied as well
    }
    {
        StreamFields f;
        f.texts[1] = "only String1";
        const TPatient source = Loaded(f.Encode());
        TPatient target = Loaded(StreamFields().Encode());
        // The flag must be clear beforehand, or the check after the assignment would prove
        // nothing.
        ASSERT_FALSE(target.GetPatientModified());
        target.AssignPatient(source);
        // No setter sees a difference in PatientString1; the byte array
        // flags whatever it holds.
        EXPECT_TRUE(target.GetPatientModified());
        EXPECT_EQ(Saved(target), f.Encode());
    }
    // A record with every field set copies completely.
    {
        TPatient source;
        Populate(source);
        TPatient target;
        target.AssignPatient(source);
        EXPECT_TRUE(target.GetPatientModified());
        EXPECT_EQ(Saved(target), Saved(source));
        // Compared apart from the stream, because saving always writes eight bytes and would hide
        // a difference in length.
        EXPECT_EQ(target.GetPatientBytes(), source.GetPatientBytes());
    }
    // Onto itself: nothing changes but the flag.
    {
        TPatient p;
        Populate(p);
        const Bytes before = Saved(p);
        // Source and target are the same object, so an assignment that emptied a field before
        // copying it would lose the data.
        p.AssignPatient(p);
        EXPECT_EQ(Saved(p), before);
    }
}

TEST(PatientRecord, StreamRoundTrip) {
    TPatient source;
    Populate(source);
    TMemoryStream s = source.SavePatientToStream();
    EXPECT_EQ(s.Position(), s.Size());

    // Read from the stream's position, after bytes that are not the record's.
    TMemoryStream framed;
    // Three filler bytes stand before the record. Writing leaves the position at the end, so it is
    // set to 3, the record's first byte, before loading.
    framed.Write("\x7F\x7F\x7F", 3);
    framed.Write(s.Bytes().data(), s.Size());
    framed.SetPosition(3);
    TPatient copy;
    copy.LoadPatientFromStream(framed);
    // Loading must consume exactly one record, neither stopping short nor running on.
    EXPECT_EQ(framed.Position(), framed.Size());

    EXPECT_EQ(Saved(copy), s.Bytes());
    EXPECT_EQ(copy.GetPatientId(), -123456);
    EXPECT_EQ(copy.GetPatientFullName(), "Иванов Иван Иванович");
    EXPECT_EQ(copy.GetPatientString3(), "s3");
    EXPECT_EQ(copy.GetPatientString13(), "s13");
    // Exact comparison is right for this double, since its eight bytes are copied and never
    // recalculated.
    EXPECT_EQ(copy.GetPatientBirthDate(), source.GetPatientBirthDate());
    EXPECT_EQ(copy.GetPatientByte(), 200);
    EXPECT_EQ(copy.GetPatientGender(), 0);
    EXPECT_EQ(copy.GetPatientConstitution(), 2);
    EXPECT_EQ(copy.GetPatientBytes(), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(copy.GetPatientNumber(), 77);
    EXPECT_EQ(copy.GetPatientWord(), -2);
    // Only PatientString3 goes through its setter while loading.
    EXPECT_TRUE(copy.GetPatientModified());
    StreamFields f;
    f.texts[0] = "changed directly";
    f.id = 9;
    // The id and the full name differ from a new record here, yet the flag stays clear.
    EXPECT_FALSE(Loaded(f.Encode()).GetPatientModified());
    f.texts[3] = "String3";
    // The same stream with a new third text raises it, since its setter sees "String3" replace an
    // empty text.
    EXPECT_TRUE(Loaded(f.Encode()).GetPatientModified());
}

TEST(PatientRecord, PatientBytesAreEightInTheStream) {
    // Five bytes after construction: eight in the stream, the array grows to
    // eight when read back; a longer array keeps its tail.
    TPatient p;
    p.SetPatientBytes({1, 2, 3, 4, 5});
    const Bytes saved = Saved(p);
    TPatient fresh = Loaded(saved);
    EXPECT_EQ(fresh.GetPatientBytes(), (Bytes{1, 2, 3, 4, 5, 0, 0, 0}));

    TPatient wide;
    wide.SetPatientBytes({9, 9, 9, 9, 9, 9, 9, 9, 9, 10});
    // Only the first eight of the ten bytes are written, so the size stays at the 45 bytes of an
    // empty record.
    EXPECT_EQ(Saved(wide).size(), 45u);
    TMemoryStream s(saved);
    wide.LoadPatientFromStream(s);
    // The eight bytes read replace the first eight in place, and 9 and 10 at the end remain.
    EXPECT_EQ(wide.GetPatientBytes(), (Bytes{1, 2, 3, 4, 5, 0, 0, 0, 9, 10}));

    TPatient narrow;
    // An empty array is padded to eight zero bytes when saved.
    narrow.SetPatientBytes({});
    EXPECT_EQ(Saved(narrow), Bytes(45, 0));
}

TEST(PatientRecord, LongTextsAreCut) {
    // The limit is 99 bytes, not characters. A Cyrillic letter takes two, so 49 of them make 98
    // and a fiftieth would reach 100. With the single-byte "x" in front, 49 letters fill the 99
    // exactly.
    struct Case { std::string text; std::string stored; } cases[] = {
        {std::string(150, 'a'), std::string(99, 'a')},
        {std::string(99, 'b'), std::string(99, 'b')},
        {std::string(100, 'c'), std::string(99, 'c')},
        {std::string(98, 'd'), std::string(98, 'd')},
        // Two-byte characters: cut before the character that would be split.
        {[] { std::string s; for (int i = 0; i < 60; ++i) s += "Ж"; return s; }(),
         [] { std::string s; for (int i = 0; i < 49; ++i) s += "Ж"; return s; }()},
        {"x" + [] { std::string s; for (int i = 0; i < 60; ++i) s += "Ж"; return s; }(),
         "x" + [] { std::string s; for (int i = 0; i < 49; ++i) s += "Ж"; return s; }()},
    };
    for (const auto& c : cases) {
        TPatient p;
        p.SetPatientString5(c.text);
        const Bytes saved = Saved(p);
        // The 45 bytes already include this text's length byte, so the size grows only by the
        // stored characters.
        EXPECT_EQ(saved.size(), 45 + c.stored.size());
        EXPECT_EQ(Loaded(saved).GetPatientString5(), c.stored);
    }
}

TEST(PatientRecord, ShortStreamLeavesTheRemainingFields) {
    StreamFields f;
    f.id = 7;
    f.texts[0] = "NEW NAME";
    f.texts[3] = "new3";
    f.texts[13] = "new13";
    f.word = 5;
    const Bytes full = f.Encode();

    // Loads the first n bytes into a record that is already filled. A field that was read shows a
    // value from `f`, and one that was not reached keeps its value from Populate.
    const auto load_prefix = [&](std::size_t n) {
        TPatient p;
        Populate(p);
        TMemoryStream s(Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n)));
        p.LoadPatientFromStream(s);
        return p;
    };
    // Empty stream and a partial first field: nothing changes.
    for (std::size_t n : {0u, 3u}) {
        // Three bytes are one short of the four-byte id, and a partly present number must not be
        // stored.
        const TPatient p = load_prefix(n);
        EXPECT_EQ(p.GetPatientId(), -123456) << n;
        EXPECT_EQ(p.GetPatientFullName(), "Иванов Иван Иванович") << n;
    }
    // The name's length byte present, its bytes short.
    {
        // Covers the id, the name's length byte and three of its eight characters. The id is taken
        // over, the name keeps its old value, and nothing after it changes.
        const TPatient p = load_prefix(4 + 1 + 3);
        EXPECT_EQ(p.GetPatientId(), 7);
        EXPECT_EQ(p.GetPatientFullName(), "Иванов Иван Иванович");
        EXPECT_EQ(p.GetPatientString3(), "s3");
        EXPECT_EQ(p.GetPatientWord(), -2);
    }
    // Everything but the last text.
    {
        // One byte short cuts the last character of "new13", so that text alone keeps its old
        // value.
        const TPatient p = load_prefix(full.size() - 1);
        EXPECT_EQ(p.GetPatientFullName(), "NEW NAME");
        EXPECT_EQ(p.GetPatientString3(), "new3");
        EXPECT_EQ(p.GetPatientWord(), 5);
        // An empty text that was read replaces "s12", unlike the next field, which could not be
        // read whole and stays "s13".
        EXPECT_EQ(p.GetPatientString12(), "");
        EXPECT_EQ(p.GetPatientString13(), "s13");
    }
    // Every length reads without failing, and the full one reads everything.
    for (std::size_t n = 0; n <= full.size(); ++n) load_prefix(n);
    EXPECT_EQ(load_prefix(full.size()).GetPatientString13(), "new13");
}
