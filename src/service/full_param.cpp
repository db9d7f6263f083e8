#include "service/full_param.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "service/json_fields.h"
#include "service/processor.h"

namespace ecg {
namespace {

using OJson = nlohmann::ordered_json;

// ---------------------------------------------------------------- writing

template <typename Arr>
OJson IndexedList(const Arr& a) {
    OJson list = OJson::array();
    for (long long i = Arr::low(); i <= Arr::high(); ++i) {
        OJson e = OJson::object();
        e[std::to_string(i)] = std::to_string(static_cast<long long>(a[i]));
        list.push_back(std::move(e));
    }
    return list;
}

template <typename Rows>
OJson TwoLevelList(const Rows& rows) {
    OJson list = OJson::array();
    for (long long r = Rows::low(); r <= Rows::high(); ++r) list.push_back(IndexedList(rows[r]));
    return list;
}

// Row k holds the columns of element k as members "0", "1", ...
template <typename Rows>
OJson RowList(const Rows& rows) {
    OJson list = OJson::array();
    for (long long r = Rows::low(); r <= Rows::high(); ++r) {
        OJson row = OJson::object();
        const auto& cols = rows[r];
        using Cols = std::decay_t<decltype(cols)>;
        for (long long c = Cols::low(); c <= Cols::high(); ++c)
            row[std::to_string(c - Cols::low())] = std::to_string(static_cast<long long>(cols[c]));
        list.push_back(std::move(row));
    }
    return list;
}

OJson Value(long long v) { return std::to_string(v); }

OJson ConclusionResult(const Zaklu& z) {
    OJson o = OJson::object();
    o["cito"] = Value(z.Level);
    o["zakl"] = IndexedList(z.Codes);
    return o;
}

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

OJson MeasurementValues(const Tpar& t) {
    OJson rows = OJson::array();
    for (int r = 0; r <= 12; ++r) {
        OJson list = OJson::array();
        for (int f = 1; f <= 46; ++f) {
            OJson e = OJson::object();
            e[std::to_string(f)] = FloatToFixedText(t.Values[r][f]);
            list.push_back(std::move(e));
        }
        rows.push_back(std::move(list));
    }
    return rows;
}

template <typename Groups>
OJson GroupLists(const Groups& g) {
    OJson o = OJson::object();
    for (int grp = 1; grp <= 3; ++grp) o[std::to_string(grp)] = IndexedList(g[grp]);
    return o;
}

// Status bytes [1..127] as a row list of one column.
OJson StatusRows(const CheckedArray<uint8_t, 1, 127>& s) {
    OJson list = OJson::array();
    for (int k = 1; k <= 127; ++k) {
        OJson row = OJson::object();
        row["0"] = Value(s[k]);
        list.push_back(std::move(row));
    }
    return list;
}

// ---------------------------------------------------------------- reading

// A restore fault: a group, list or member missing or of the wrong kind, a
// list shorter than its fixed count or longer than its field, a value that
// is not a number or lies outside its field.  The restore catches only
// these (and a document that is no JSON); anything else is a failure of the
// request.
class RestoreFault : public std::runtime_error {
public:
    RestoreFault() : std::runtime_error("FullParam") {}
};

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

std::string Text(const nlohmann::json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number() || v.is_boolean()) return v.dump();
    throw RestoreFault();
}

long long Int(const nlohmann::json& v, long long lo, long long hi) {
    int32_t n;
    if (!TryParseInt32(Text(v), n) || n < lo || n > hi) throw RestoreFault();
    return n;
}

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
    if (b != e && *b == '+') ++b;
    auto r = std::from_chars(b, e, f, std::chars_format::general);
    if (r.ec != std::errc() || r.ptr != e || !std::isfinite(f)) throw RestoreFault();
    return f;
}

// Element at position k must carry the member named by its index.
const nlohmann::json& IndexedElement(const nlohmann::json& list, std::size_t pos, long long index) {
    return Get(list[pos], std::to_string(index));
}

// As far as the array is long: position k is index Lo + k; a longer array
// than the field is a fault.
template <typename Arr>
void ReadIndexedOpen(const nlohmann::json& list, Arr& a) {
    if (list.size() > Arr::size()) throw RestoreFault();
    for (std::size_t k = 0; k < list.size(); ++k) {
        const long long idx = Arr::low() + static_cast<long long>(k);
        a[idx] = IntOf<typename Arr::value_type>(IndexedElement(list, k, idx));
    }
}

// By the fixed count: a shorter array is a fault; elements beyond are ignored.
template <typename Arr>
void ReadIndexedFixed(const nlohmann::json& list, Arr& a) {
    if (!list.is_array() || list.size() < Arr::size()) throw RestoreFault();
    for (std::size_t k = 0; k < Arr::size(); ++k) {
        const long long idx = Arr::low() + static_cast<long long>(k);
        a[idx] = IntOf<typename Arr::value_type>(IndexedElement(list, k, idx));
    }
}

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
    const auto& tc = Array(o, "Tc");
    if (tc.size() > 13) throw RestoreFault();
    for (std::size_t r = 0; r < tc.size(); ++r) {
        const auto& list = tc[r];
        if (!list.is_array() || list.size() < 46) throw RestoreFault();
        for (int f = 1; f <= 46; ++f)
            t.Values[static_cast<long long>(r)][f] = Real(IndexedElement(list, static_cast<std::size_t>(f - 1), f));
    }
    const auto& tp = Array(o, "Tp");
    if (tp.size() > 12) throw RestoreFault();
    for (std::size_t r = 0; r < tp.size(); ++r) ReadIndexedFixed(tp[r], t.LeadCodes[static_cast<long long>(r) + 1]);
    ReadIndexedFixed(Array(o, "Tp0"), t.EcgCodes);
}

template <typename Groups>
void ReadGroupLists(const nlohmann::json& o, Groups& g) {
    for (int grp = 1; grp <= 3; ++grp) ReadIndexedOpen(Array(o, std::to_string(grp)), g[grp]);
}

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

void Restore(const nlohmann::json& full, TDinamicParams& snap) {
    if (!full.is_object()) throw RestoreFault();
    const auto& din = Get(full, "dp_din1");
    ReadRowsOpen(Array(din, "Ml2"), snap.dp_din1.Localisation);
    ReadRowsOpen(Array(din, "V82"), snap.dp_din1.PhraseFlags);
    {
        const auto& w = Array(din, "W72");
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
    if (!std::isfinite(v)) v = 0.0f;
    char buf[128];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    if (r.ec != std::errc()) return "0";
    return std::string(buf, r.ptr);
}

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
    if (proc.Snapshots.empty()) throw RangeError("Range check error: no snapshot to write");
    const TDinamicParams copy = proc.Snapshots.back();
    return SnapshotToFullParam(copy);
}

bool RestoreFullParam(const nlohmann::json& full, TDinamicParams& snap) {
    try {
        Restore(full, snap);
        return true;
    } catch (const RestoreFault&) {
        return false;
    }
}

bool ReadFullParam(TCGMProcessor&, const TByteArray& item, TDinamicParams& snap) {
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(item.begin(), item.end());
    } catch (const nlohmann::json::exception&) {
        return false;  // no JSON: malformed, or a number beyond the double range
    }
    if (!doc.is_object()) return false;
    auto it = doc.find("FullParam");
    if (it == doc.end()) return false;
    return RestoreFullParam(*it, snap);
}

}  // namespace ecg
