/*
 * Turns an analysis snapshot into its "FullParam" JSON form and back. Writing has two parallel
 * paths: one builds an ordered JSON object, the other appends the same members to a string through
 * a small writer that tracks only whether a comma is due. Reading walks a parsed document by
 * member name, checks kinds, counts and ranges, and stores values into the caller's snapshot as it
 * goes. Faults of the format travel as one private exception type, which becomes a false result at
 * the public entry. A field added, renamed or moved has to change in both writers together, and in
 * the reader as far as its name, count or type is concerned.
 */
#include "service/full_param.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "service/json_fields.h"
#include "service/processor.h"

namespace ecg {
namespace {

using OJson = nlohmann::ordered_json;

// ---------------------------------------------------------------- writing

// An empty list with room for n elements.
OJson ListOf(std::size_t n) {
    OJson list = OJson::array();
    // The reference to the underlying array is taken only to reserve, since the JSON value itself
    // offers no such call; the list stays empty and is filled by push_back.
    list.get_ref<OJson::array_t&>().reserve(n);
    return list;
}

// The object {"key": "value"}.
OJson Member(std::string key, std::string value) {
    OJson e = OJson::object();
    // Appends to the underlying vector without the search for an equal key that operator[] makes;
    // the object is new, so no duplicate can arise.
    e.get_ref<OJson::object_t&>().emplace_back(std::move(key), OJson(std::move(value)));
    return e;
}

// Names come from the array's own bounds, not from the position: an array [1..2] holding 5 and 7
// gives [{"1":"5"},{"2":"7"}]. The reader checks these names, so a change of a lower bound changes
// the stored format.
template <typename Arr>
OJson IndexedList(const Arr& a) {
    OJson list = ListOf(Arr::size());
    auto& elements = list.get_ref<OJson::array_t&>();
    for (long long i = Arr::low(); i <= Arr::high(); ++i)
        elements.push_back(Member(std::to_string(i), std::to_string(static_cast<long long>(a[i]))));
    return list;
}

// The outer list carries no row index; only its order tells the rows apart, the first element
// being the row at Rows::low().
template <typename Rows>
OJson TwoLevelList(const Rows& rows) {
    OJson list = ListOf(Rows::size());
    for (long long r = Rows::low(); r <= Rows::high(); ++r) list.push_back(IndexedList(rows[r]));
    return list;
}

// Row k holds the columns of element k as members "0", "1", ...
template <typename Rows>
OJson RowList(const Rows& rows) {
    OJson list = ListOf(Rows::size());
    for (long long r = Rows::low(); r <= Rows::high(); ++r) {
        OJson row = OJson::object();
        const auto& cols = rows[r];
        using Cols = std::decay_t<decltype(cols)>;
        // Columns are renumbered from 0 whatever their bounds, so columns 1..3 become "0", "1",
        // "2". The names rise with c and cannot repeat, which lets emplace_back skip the duplicate
        // search.
        auto& members = row.get_ref<OJson::object_t&>();
        members.reserve(Cols::size());
        for (long long c = Cols::low(); c <= Cols::high(); ++c)
            members.emplace_back(std::to_string(c - Cols::low()), OJson(std::to_string(static_cast<long long>(cols[c]))));
        list.push_back(std::move(row));
    }
    return list;
}

// Integers go out as JSON strings, so 12 is written as "12" in quotes; the text writer's Number
// does the same.
OJson Value(long long v) { return std::to_string(v); }

// The object keeps the order of insertion, so "cito" has to come first here as it does in
// WriteConclusionResult.
OJson ConclusionResult(const Zaklu& z) {
    OJson o = OJson::object();
    o["cito"] = Value(z.Level);
    o["zakl"] = IndexedList(z.Codes);
    return o;
}

// Serves both "dp_rez_din" and "dp_rezdin_op". The lists are written in full, which the reader
// relies on: it refuses any of them that is shorter than its field.
OJson ComparisonResult(const din_rez& d) {
    OJson o = OJson::object();
    o["r_din"] = Value(d.r_din);
    o["sm_bl_ma"] = Value(d.sm_bl_ma);
    o["Uh_Ul"] = Value(d.Uh_Ul);
    o["rep_"] = IndexedList(d.rep_);
    o["inf_"] = IndexedList(d.inf_);
    o["T_ot"] = IndexedList(d.T_ot);
    o["T_91"] = IndexedList(d.T_91);
    o["T_92"] = IndexedList(d.T_92);
    o["kod_za"] = IndexedList(d.kod_za);
    return o;
}

// The 13 rows 0..12 are told apart by position alone, while the 46 values of a row carry their
// index 1..46 as name. A value that is not finite is written as "0" by FloatToFixedText and cannot
// be recovered on reading.
OJson MeasurementValues(const Tpar& t) {
    OJson rows = ListOf(13);
    for (int r = 0; r <= 12; ++r) {
        OJson list = ListOf(46);
        for (int f = 1; f <= 46; ++f) list.push_back(Member(std::to_string(f), FloatToFixedText(t.Values[r][f])));
        rows.push_back(std::move(list));
    }
    return rows;
}

// Groups are members "1" to "3" of an object, not elements of a list, so the reader finds them by
// name and needs all three.
template <typename Groups>
OJson GroupLists(const Groups& g) {
    OJson o = OJson::object();
    for (int grp = 1; grp <= 3; ++grp) o[std::to_string(grp)] = IndexedList(g[grp]);
    return o;
}

// Status bytes [1..127] as a row list of one column.
OJson StatusRows(const CheckedArray<uint8_t, 1, 127>& s) {
    OJson list = ListOf(127);
    // The member name is "0" in each element, because it is the column and not the status index;
    // index k is known only from position k - 1.
    for (int k = 1; k <= 127; ++k) list.push_back(Member("0", std::to_string(static_cast<long long>(s[k]))));
    return list;
}

// ------------------------------------------------- writing as answer text

// The snapshot written straight as the answer's text (the layout of
// RenderAnswerText: "{ " members ", " " }", "[ " elements ", " " ]", a
// member "name" : value).  Every name and value here is plain ASCII
// (digits, letters, "_", "-", "."), which the layout writes unescaped.
class FullParamTextWriter {
public:
    // Keeps a reference to the caller's string and appends to it, so the string must outlive the
    // writer.
    explicit FullParamTextWriter(std::string& out) : out_(out) {}

    // The separator belongs to the enclosing list or object and is written before the bracket;
    // after it first_ is set again so that the first child gets no comma.
    void Open(char bracket) {
        Separate();
        out_ += bracket;
        out_ += ' ';
        first_ = true;
    }
    // A single flag serves any depth of nesting: once a child is closed, its parent surely has an
    // element, so the next sibling needs a comma. An empty list comes out as "[  ]" with two
    // spaces.
    void Close(char bracket) {
        out_ += ' ';
        out_ += bracket;
        first_ = false;
    }
    // The name of the next member.
    void Name(std::string_view name) {
        // A name has to be followed by exactly one value. Open('{'), Name("cito"), Number(2),
        // Close('}') gives { "cito" : "2" }.
        Separate();
        Quoted(name);
        out_ += " : ";
        first_ = true;  // the value follows without a separator
    }
    void Name(long long index) {
        // A 64-bit integer takes at most 20 characters with its sign, so 24 are enough and the
        // result of to_chars needs no check. It writes no terminating zero, hence the explicit
        // length.
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, index);
        Name(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
    }
    void Text(std::string_view value) {
        Separate();
        Quoted(value);
        first_ = false;
    }
    // Written through Text and therefore in quotes, to match the string that Value puts into the
    // JSON object.
    void Number(long long v) {
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, v);
        Text(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
    }
    // {"name":"value"} as one element.
    void Member(std::string_view name, std::string_view value) {
        Open('{');
        Name(name);
        Text(value);
        Close('}');
    }
    void Member(long long index, long long value) {
        // Two buffers are needed because both views are still in use when the other Member writes
        // them.
        char a[24], b[24];
        const auto ra = std::to_chars(a, a + sizeof a, index);
        const auto rb = std::to_chars(b, b + sizeof b, value);
        Member(std::string_view(a, static_cast<std::size_t>(ra.ptr - a)),
               std::string_view(b, static_cast<std::size_t>(rb.ptr - b)));
    }

private:
    void Separate() {
        if (!first_) out_ += ", ";
    }
    // Copies the characters as they are. A name or value with a quote, a backslash or a control
    // character would break the JSON, so such a field would need escaping first.
    void Quoted(std::string_view s) {
        out_ += '"';
        out_ += s;
        out_ += '"';
    }
    std::string& out_;
    // True when the next item takes no comma: at the start of the text, after an opening bracket
    // and after a member name.
    bool first_ = true;
};

// Text counterpart of IndexedList; the bounds, the names and the order of both must stay the same.
template <typename Arr>
void WriteIndexedList(FullParamTextWriter& w, const Arr& a) {
    w.Open('[');
    for (long long i = Arr::low(); i <= Arr::high(); ++i) w.Member(i, static_cast<long long>(a[i]));
    w.Close(']');
}

template <typename Rows>
void WriteTwoLevelList(FullParamTextWriter& w, const Rows& rows) {
    w.Open('[');
    for (long long r = Rows::low(); r <= Rows::high(); ++r) WriteIndexedList(w, rows[r]);
    w.Close(']');
}

template <typename Rows>
void WriteRowList(FullParamTextWriter& w, const Rows& rows) {
    w.Open('[');
    for (long long r = Rows::low(); r <= Rows::high(); ++r) {
        const auto& cols = rows[r];
        using Cols = std::decay_t<decltype(cols)>;
        w.Open('{');
        for (long long c = Cols::low(); c <= Cols::high(); ++c) {
            // Same renumbering from 0 as in RowList, so a lower bound of 1 does not show in the
            // text.
            w.Name(c - Cols::low());
            w.Number(static_cast<long long>(cols[c]));
        }
        w.Close('}');
    }
    w.Close(']');
}

void WriteConclusionResult(FullParamTextWriter& w, const Zaklu& z) {
    w.Open('{');
    w.Name("cito");
    w.Number(z.Level);
    w.Name("zakl");
    WriteIndexedList(w, z.Codes);
    w.Close('}');
}

void WriteComparisonResult(FullParamTextWriter& w, const din_rez& d) {
    w.Open('{');
    w.Name("r_din");
    w.Number(d.r_din);
    w.Name("sm_bl_ma");
    w.Number(d.sm_bl_ma);
    w.Name("Uh_Ul");
    w.Number(d.Uh_Ul);
    w.Name("rep_");
    WriteIndexedList(w, d.rep_);
    w.Name("inf_");
    WriteIndexedList(w, d.inf_);
    w.Name("T_ot");
    WriteIndexedList(w, d.T_ot);
    w.Name("T_91");
    WriteIndexedList(w, d.T_91);
    w.Name("T_92");
    WriteIndexedList(w, d.T_92);
    w.Name("kod_za");
    WriteIndexedList(w, d.kod_za);
    w.Close('}');
}

// The loops repeat the bounds of MeasurementValues, and both use FloatToFixedText, which keeps the
// digits of the two forms equal.
void WriteMeasurementValues(FullParamTextWriter& w, const Tpar& t) {
    w.Open('[');
    for (int r = 0; r <= 12; ++r) {
        w.Open('[');
        for (int f = 1; f <= 46; ++f) {
            w.Open('{');
            w.Name(f);
            w.Text(FloatToFixedText(t.Values[r][f]));
            w.Close('}');
        }
        w.Close(']');
    }
    w.Close(']');
}

template <typename Groups>
void WriteGroupLists(FullParamTextWriter& w, const Groups& g) {
    w.Open('{');
    for (int grp = 1; grp <= 3; ++grp) {
        w.Name(grp);
        WriteIndexedList(w, g[grp]);
    }
    w.Close('}');
}

// Member(0, ...) repeats the column name "0" for each of the 127 elements, as StatusRows does.
void WriteStatusRows(FullParamTextWriter& w, const CheckedArray<uint8_t, 1, 127>& s) {
    w.Open('[');
    for (int k = 1; k <= 127; ++k) w.Member(0, static_cast<long long>(s[k]));
    w.Close(']');
}

// ---------------------------------------------------------------- reading

// A restore fault: a group, list or member missing or of the wrong kind, a
// list shorter than its fixed count or longer than its field, a value that
// is not a number or lies outside its field.  The restore catches only
// these (and a document that is no JSON); anything else is a failure of the
// request.
class RestoreFault : public std::runtime_error {
public:
    // The fixed text carries no detail about the fault; RestoreFullParam drops it and reports only
    // false.
    RestoreFault() : std::runtime_error("FullParam") {}
};

// Returns a reference into the document, valid only while the document lives. The lookup uses find
// because operator[] on a const object requires the key to exist. A member that is null counts as
// present here and is refused later by the check of its kind.
const nlohmann::json& Get(const nlohmann::json& o, const std::string& name) {
    if (!o.is_object()) throw RestoreFault();
    auto it = o.find(name);
    if (it == o.end()) throw RestoreFault();
    return *it;
}

const nlohmann::json& Array(const nlohmann::json& o, const std::string& name) {
    const auto& a = Get(o, name);
    if (!a.is_array()) throw RestoreFault();
    return a;
}

// Values may also arrive as plain JSON numbers: 5 reads like "5". A real such as 5.0 becomes "5.0"
// and a Boolean "true" or "false", which the integer parser then refuses.
std::string Text(const nlohmann::json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number() || v.is_boolean()) return v.dump();
    throw RestoreFault();
}

// The text is parsed as a 32-bit integer before lo and hi are compared, so a field wider than 32
// bits could not be read in full through here. Blanks around the number and a leading "+" are
// accepted: " +7 " gives 7. The range test runs only after a successful parse, when n has a value.
long long Int(const nlohmann::json& v, long long lo, long long hi) {
    int32_t n;
    if (!TryParseInt32(Text(v), n) || n < lo || n > hi) throw RestoreFault();
    return n;
}

// The limits of the target type are checked before the cast, so "256" for a uint8_t is a fault
// instead of wrapping to 0.
template <typename T>
T IntOf(const nlohmann::json& v) {
    return static_cast<T>(Int(v, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
}

// A finite decimal real, "." as separator; "inf", "nan" and every other
// text that is not a decimal number are faults.
float Real(const nlohmann::json& v) {
    const std::string s = Text(v);
    float f = 0;
    const char* b = s.data();
    const char* e = s.data() + s.size();
    // from_chars takes no leading "+", so it is stepped over here. Blanks are not skipped, unlike
    // in Int.
    if (b != e && *b == '+') ++b;
    auto r = std::from_chars(b, e, f, std::chars_format::general);
    // The end pointer rejects trailing text such as "1.5x", the error code rejects empty or
    // overflowing text such as "1e50", and the finite test rejects "inf" and "nan", which
    // from_chars itself accepts.
    if (r.ec != std::errc() || r.ptr != e || !std::isfinite(f)) throw RestoreFault();
    return f;
}

// Element at position k must carry the member named by its index.
const nlohmann::json& IndexedElement(const nlohmann::json& list, std::size_t pos, long long index) {
    // The caller must have checked that pos lies within the list, since the const subscript makes
    // no such check.
    return Get(list[pos], std::to_string(index));
}

// As far as the array is long: position k is index Lo + k; a longer array
// than the field is a fault.
template <typename Arr>
void ReadIndexedOpen(const nlohmann::json& list, Arr& a) {
    // Tested before the loop, so that no index beyond the field is formed. Callers have already
    // made sure that the list is an array. A shorter list, even an empty one, leaves the remaining
    // elements of a as they were.
    if (list.size() > Arr::size()) throw RestoreFault();
    for (std::size_t k = 0; k < list.size(); ++k) {
        const long long idx = Arr::low() + static_cast<long long>(k);
        a[idx] = IntOf<typename Arr::value_type>(IndexedElement(list, k, idx));
    }
}

// By the fixed count: a shorter array is a fault; elements beyond are ignored.
template <typename Arr>
void ReadIndexedFixed(const nlohmann::json& list, Arr& a) {
    // The kind is tested here too, because the rows of "Tp" arrive unchecked. An object also has a
    // size, and subscripting it by position would throw a JSON library error that RestoreFullParam
    // does not catch.
    if (!list.is_array() || list.size() < Arr::size()) throw RestoreFault();
    for (std::size_t k = 0; k < Arr::size(); ++k) {
        const long long idx = Arr::low() + static_cast<long long>(k);
        a[idx] = IntOf<typename Arr::value_type>(IndexedElement(list, k, idx));
    }
}

// Rows may be fewer than the field holds, and the later ones then keep their old contents; a row
// that is present must have every column, while extra members in it are ignored.
template <typename Rows>
void ReadRowsOpen(const nlohmann::json& list, Rows& rows) {
    if (list.size() > Rows::size()) throw RestoreFault();
    for (std::size_t k = 0; k < list.size(); ++k) {
        auto& cols = rows[Rows::low() + static_cast<long long>(k)];
        using Cols = std::decay_t<decltype(cols)>;
        for (long long c = Cols::low(); c <= Cols::high(); ++c)
            cols[c] = IntOf<typename Cols::value_type>(Get(list[k], std::to_string(c - Cols::low())));
    }
}

// The codes are stored before the level, so a fault in "cito" leaves the new codes beside the old
// level.
void ReadConclusionResult(const nlohmann::json& o, Zaklu& z) {
    ReadIndexedOpen(Array(o, "zakl"), z.Codes);
    z.Level = IntOf<uint8_t>(Get(o, "cito"));
}

void ReadComparisonResult(const nlohmann::json& o, din_rez& d) {
    d.r_din = IntOf<uint8_t>(Get(o, "r_din"));
    d.sm_bl_ma = IntOf<uint8_t>(Get(o, "sm_bl_ma"));
    d.Uh_Ul = IntOf<uint8_t>(Get(o, "Uh_Ul"));
    ReadIndexedFixed(Array(o, "rep_"), d.rep_);
    ReadIndexedFixed(Array(o, "inf_"), d.inf_);
    ReadIndexedFixed(Array(o, "T_ot"), d.T_ot);
    ReadIndexedFixed(Array(o, "T_91"), d.T_91);
    ReadIndexedFixed(Array(o, "T_92"), d.T_92);
    ReadIndexedFixed(Array(o, "kod_za"), d.kod_za);
}

void ReadMeasurements(const nlohmann::json& o, Tpar& t) {
    t.EcgNumber = IntOf<int32_t>(Get(o, "i0t"));
    // Up to 13 rows, position r being row r; rows that are absent keep the snapshot's earlier
    // values.
    const auto& tc = Array(o, "Tc");
    if (tc.size() > 13) throw RestoreFault();
    for (std::size_t r = 0; r < tc.size(); ++r) {
        const auto& list = tc[r];
        // A row needs at least 46 elements, and the one at position f - 1 must carry the name f:
        // position 0 holds "1", position 45 holds "46". Further elements are ignored.
        if (!list.is_array() || list.size() < 46) throw RestoreFault();
        for (int f = 1; f <= 46; ++f)
            t.Values[static_cast<long long>(r)][f] = Real(IndexedElement(list, static_cast<std::size_t>(f - 1), f));
    }
    const auto& tp = Array(o, "Tp");
    // Unlike "Tc", whose rows start at 0, these rows start at 1: position 0 goes to LeadCodes[1],
    // and 12 rows fill the field.
    if (tp.size() > 12) throw RestoreFault();
    for (std::size_t r = 0; r < tp.size(); ++r) ReadIndexedFixed(tp[r], t.LeadCodes[static_cast<long long>(r) + 1]);
    ReadIndexedFixed(Array(o, "Tp0"), t.EcgCodes);
}

template <typename Groups>
void ReadGroupLists(const nlohmann::json& o, Groups& g) {
    for (int grp = 1; grp <= 3; ++grp) ReadIndexedOpen(Array(o, std::to_string(grp)), g[grp]);
}

// The two levels follow opposite rules: the outer list must reach the full count and may be
// longer, while an inner list may be shorter than its field but not longer.
template <typename Rows>
void ReadTwoLevelFixedRows(const nlohmann::json& list, Rows& rows) {
    if (list.size() < Rows::size()) throw RestoreFault();
    for (std::size_t k = 0; k < Rows::size(); ++k) {
        if (!list[k].is_array()) throw RestoreFault();
        ReadIndexedOpen(list[k], rows[Rows::low() + static_cast<long long>(k)]);
    }
}

void ReadStatistics(const nlohmann::json& o, stat_rez& s) {
    ReadIndexedFixed(Array(o, "stat_zakl"), s.stat_zakl);
    ReadTwoLevelFixedRows(Array(o, "stat_lok"), s.stat_lok);
    ReadIndexedFixed(Array(o, "stat_T_91"), s.stat_T_91);
    ReadIndexedFixed(Array(o, "stat_T_92"), s.stat_T_92);
    ReadIndexedFixed(Array(o, "stat_r_din"), s.stat_r_din);
    ReadIndexedFixed(Array(o, "stat_pr"), s.stat_pr);
    ReadTwoLevelFixedRows(Array(o, "stat_pr2"), s.stat_pr2);
}

// Members are looked up by name, so their order in the document is free. The order of the
// statements still matters: it decides which parts of snap are already overwritten when a fault
// stops the reading.
void Restore(const nlohmann::json& full, TDinamicParams& snap) {
    if (!full.is_object()) throw RestoreFault();
    const auto& din = Get(full, "dp_din1");
    ReadRowsOpen(Array(din, "Ml2"), snap.dp_din1.Localisation);
    ReadRowsOpen(Array(din, "V82"), snap.dp_din1.PhraseFlags);
    {
        const auto& w = Array(din, "W72");
        // Position k fills Status[k + 1], so 127 elements end at index 127 and one more would fall
        // outside the field. A shorter list leaves the later entries unchanged.
        if (w.size() > 127) throw RestoreFault();
        for (std::size_t k = 0; k < w.size(); ++k)
            snap.dp_din1.Status[static_cast<long long>(k) + 1] = IntOf<uint8_t>(Get(w[k], "0"));
    }
    ReadConclusionResult(Get(full, "dp_zu"), snap.dp_zu);
    ReadMeasurements(Get(full, "dp_tpr"), snap.dp_tpr);
    ReadGroupLists(Get(full, "dp_x6"), snap.dp_x6);
    ReadGroupLists(Get(full, "dp_rr"), snap.dp_rr);
    {
        const auto& c = Get(full, "dp_cikl");
        for (int grp = 1; grp <= 3; ++grp) snap.dp_cikl[grp] = IntOf<int16_t>(Get(c, std::to_string(grp)));
    }
    ReadStatistics(Get(full, "dp_stat_z"), snap.dp_stat_z);
    ReadComparisonResult(Get(full, "dp_rez_din"), snap.dp_rez_din);
    {
        const auto& oo = Get(full, "dp_oo");
        // The limits come from the types named here: "Strok1" and "ecg_type" must fit 16 bits,
        // "nkat_w" 32 bits. These types should follow the fields if those change.
        snap.dp_oo.GroupLeadCount = IntOf<int16_t>(Get(oo, "Strok1"));
        snap.dp_oo.LayoutValue = IntOf<int32_t>(Get(oo, "nkat_w"));
        snap.dp_oo.LayoutMode = IntOf<int16_t>(Get(oo, "ecg_type"));
        ReadIndexedFixed(Array(oo, "Ot1"), snap.dp_oo.LeadOrderList);
    }
    snap.dp_consulting = IntOf<int32_t>(Get(full, "dp_consulting"));
    snap.dp_base = IntOf<int32_t>(Get(full, "dp_base"));
    ReadComparisonResult(Get(full, "dp_rezdin_op"), snap.dp_rezdin_op);
    snap.dp_takt = IntOf<int32_t>(Get(full, "dp_takt"));
    ReadConclusionResult(Get(full, "dp_zu_din"), snap.dp_zu_din);
}

}  // namespace

std::string FloatToFixedText(float v) {
    // JSON has no infinity or NaN and Real refuses both, so such a value is replaced by 0 and the
    // text stays readable by the restore.
    if (!std::isfinite(v)) v = 0.0f;
    char buf[128];
    // Without a precision argument to_chars picks the fewest digits that still identify the float:
    // 0.1f gives "0.1". The fixed format rules out an exponent, so 1e10f gives "10000000000". The
    // longest cases, 39 digits at the top of the range or the run of zeros near 1e-45, stay well
    // below 128 characters.
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    if (r.ec != std::errc()) return "0";
    return std::string(buf, r.ptr);
}

// The ordered JSON type keeps members as they are inserted, so the order of these assignments is
// the order in the answer and must match SnapshotToFullParamText.
OJson SnapshotToFullParam(const TDinamicParams& s) {
    OJson o = OJson::object();
    OJson din = OJson::object();
    din["Ml2"] = RowList(s.dp_din1.Localisation);
    din["V82"] = RowList(s.dp_din1.PhraseFlags);
    din["W72"] = StatusRows(s.dp_din1.Status);
    o["dp_din1"] = std::move(din);
    o["dp_zu"] = ConclusionResult(s.dp_zu);
    OJson tpr = OJson::object();
    tpr["i0t"] = Value(s.dp_tpr.EcgNumber);
    tpr["Tc"] = MeasurementValues(s.dp_tpr);
    tpr["Tp"] = TwoLevelList(s.dp_tpr.LeadCodes);
    tpr["Tp0"] = IndexedList(s.dp_tpr.EcgCodes);
    o["dp_tpr"] = std::move(tpr);
    o["dp_x6"] = GroupLists(s.dp_x6);
    o["dp_rr"] = GroupLists(s.dp_rr);
    OJson cikl = OJson::object();
    for (int g = 1; g <= 3; ++g) cikl[std::to_string(g)] = Value(s.dp_cikl[g]);
    o["dp_cikl"] = std::move(cikl);
    OJson st = OJson::object();
    st["stat_zakl"] = IndexedList(s.dp_stat_z.stat_zakl);
    st["stat_lok"] = TwoLevelList(s.dp_stat_z.stat_lok);
    st["stat_T_91"] = IndexedList(s.dp_stat_z.stat_T_91);
    st["stat_T_92"] = IndexedList(s.dp_stat_z.stat_T_92);
    st["stat_r_din"] = IndexedList(s.dp_stat_z.stat_r_din);
    st["stat_pr"] = IndexedList(s.dp_stat_z.stat_pr);
    st["stat_pr2"] = TwoLevelList(s.dp_stat_z.stat_pr2);
    o["dp_stat_z"] = std::move(st);
    o["dp_rez_din"] = ComparisonResult(s.dp_rez_din);
    OJson oo = OJson::object();
    oo["Strok1"] = Value(s.dp_oo.GroupLeadCount);
    oo["Ot1"] = IndexedList(s.dp_oo.LeadOrderList);
    oo["nkat_w"] = Value(s.dp_oo.LayoutValue);
    oo["ecg_type"] = Value(s.dp_oo.LayoutMode);
    o["dp_oo"] = std::move(oo);
    o["dp_consulting"] = Value(s.dp_consulting);
    o["dp_base"] = Value(s.dp_base);
    o["dp_rezdin_op"] = ComparisonResult(s.dp_rezdin_op);
    o["dp_takt"] = Value(s.dp_takt);
    o["dp_zu_din"] = ConclusionResult(s.dp_zu_din);
    return o;
}

OJson WriteFullParam(const TCGMProcessor& proc) {
    // Calling back() on an empty container is undefined, so the missing snapshot is reported as a
    // RangeError first.
    if (proc.Snapshots.empty()) throw RangeError("Range check error: no snapshot to write");
    const TDinamicParams copy = proc.Snapshots.back();
    return SnapshotToFullParam(copy);
}

std::string SnapshotToFullParamText(const TDinamicParams& s) {
    std::string out;
    // Takes the room once to avoid repeated growth while thousands of short pieces are appended; a
    // longer text still grows the string as usual.
    out.reserve(96 * 1024);
    FullParamTextWriter w(out);
    // From here on each Name is followed by one value and each Open is matched by a Close of the
    // same kind; the writer checks neither, so a slip gives malformed text without an error.
    w.Open('{');
    w.Name("dp_din1");
    w.Open('{');
    w.Name("Ml2");
    WriteRowList(w, s.dp_din1.Localisation);
    w.Name("V82");
    WriteRowList(w, s.dp_din1.PhraseFlags);
    w.Name("W72");
    WriteStatusRows(w, s.dp_din1.Status);
    w.Close('}');
    w.Name("dp_zu");
    WriteConclusionResult(w, s.dp_zu);
    w.Name("dp_tpr");
    w.Open('{');
    w.Name("i0t");
    w.Number(s.dp_tpr.EcgNumber);
    w.Name("Tc");
    WriteMeasurementValues(w, s.dp_tpr);
    w.Name("Tp");
    WriteTwoLevelList(w, s.dp_tpr.LeadCodes);
    w.Name("Tp0");
    WriteIndexedList(w, s.dp_tpr.EcgCodes);
    w.Close('}');
    w.Name("dp_x6");
    WriteGroupLists(w, s.dp_x6);
    w.Name("dp_rr");
    WriteGroupLists(w, s.dp_rr);
    w.Name("dp_cikl");
    w.Open('{');
    // The group numbers become the names "1" to "3", each with a plain value instead of the lists
    // used for "dp_x6" and "dp_rr".
    for (int g = 1; g <= 3; ++g) {
        w.Name(g);
        w.Number(s.dp_cikl[g]);
    }
    w.Close('}');
    w.Name("dp_stat_z");
    w.Open('{');
    w.Name("stat_zakl");
    WriteIndexedList(w, s.dp_stat_z.stat_zakl);
    w.Name("stat_lok");
    WriteTwoLevelList(w, s.dp_stat_z.stat_lok);
    w.Name("stat_T_91");
    WriteIndexedList(w, s.dp_stat_z.stat_T_91);
    w.Name("stat_T_92");
    WriteIndexedList(w, s.dp_stat_z.stat_T_92);
    w.Name("stat_r_din");
    WriteIndexedList(w, s.dp_stat_z.stat_r_din);
    w.Name("stat_pr");
    WriteIndexedList(w, s.dp_stat_z.stat_pr);
    w.Name("stat_pr2");
    WriteTwoLevelList(w, s.dp_stat_z.stat_pr2);
    w.Close('}');
    w.Name("dp_rez_din");
    WriteComparisonResult(w, s.dp_rez_din);
    w.Name("dp_oo");
    w.Open('{');
    w.Name("Strok1");
    w.Number(s.dp_oo.GroupLeadCount);
    w.Name("Ot1");
    WriteIndexedList(w, s.dp_oo.LeadOrderList);
    w.Name("nkat_w");
    w.Number(s.dp_oo.LayoutValue);
    w.Name("ecg_type");
    w.Number(s.dp_oo.LayoutMode);
    w.Close('}');
    w.Name("dp_consulting");
    w.Number(s.dp_consulting);
    w.Name("dp_base");
    w.Number(s.dp_base);
    w.Name("dp_rezdin_op");
    WriteComparisonResult(w, s.dp_rezdin_op);
    w.Name("dp_takt");
    w.Number(s.dp_takt);
    w.Name("dp_zu_din");
    WriteConclusionResult(w, s.dp_zu_din);
    w.Close('}');
    return out;
}

// Has the same precondition as WriteFullParam: at least one snapshot, of which the last is
// written.
std::string WriteFullParamText(const TCGMProcessor& proc) {
    if (proc.Snapshots.empty()) throw RangeError("Range check error: no snapshot to write");
    return SnapshotToFullParamText(proc.Snapshots.back());
}

// Only RestoreFault turns into false. The snapshot is not rolled back, so a caller that needs the
// old state after a failure has to restore into a copy.
bool RestoreFullParam(const nlohmann::json& full, TDinamicParams& snap) {
    try {
        Restore(full, snap);
        return true;
    } catch (const RestoreFault&) {
        return false;
    }
}

bool ReadFullParam(TCGMProcessor& proc, const TByteArray& item, TDinamicParams& snap) {
    // Holding the shared pointer until the return keeps the parsed document alive while the
    // restore works on references into it.
    std::shared_ptr<const ParsedItem> parsed;
    try {
        parsed = ParsedItemDocument(proc, item);
    } catch (const JsonMemberError&) {
        return false;  // no JSON: malformed, or a number beyond the double range
    }
    const nlohmann::json& doc = parsed->doc;
    // A document that parses but is an array or a single value, such as [1], has no members to
    // look up and is answered like one without "FullParam"; snap is untouched in both cases.
    if (!doc.is_object()) return false;
    auto it = doc.find("FullParam");
    if (it == doc.end()) return false;
    return RestoreFullParam(*it, snap);
}

}  // namespace ecg
