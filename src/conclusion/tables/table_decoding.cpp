#include "conclusion/tables/table_decoding.h"

#include <bit>
#include <string>
#include <type_traits>

#include "base/checked.h"
#include "base/text_encoding.h"

namespace ecg {
namespace {

template <typename T>
struct IsCheckedArray : std::false_type {};
template <typename T, long long Lo, long long Hi>
struct IsCheckedArray<CheckedArray<T, Lo, Hi>> : std::true_type {};

// Fields of one record, read by offset.  Every read is checked against the
// record's size.
class RecordReader {
public:
    RecordReader(std::span<const uint8_t> bytes, int size, const char* record) : bytes_(bytes), record_(record) {
        if (bytes.size() != static_cast<std::size_t>(size))
            throw RangeError(std::string("record ") + record + ": " + std::to_string(bytes.size()) +
                             " bytes instead of " + std::to_string(size));
    }

    uint8_t Byte(std::size_t offset) const {
        Need(offset, 1);
        return bytes_[offset];
    }
    int32_t Int(std::size_t offset) const {
        Need(offset, 4);
        const uint32_t u = static_cast<uint32_t>(bytes_[offset]) | static_cast<uint32_t>(bytes_[offset + 1]) << 8 |
                           static_cast<uint32_t>(bytes_[offset + 2]) << 16 |
                           static_cast<uint32_t>(bytes_[offset + 3]) << 24;
        return static_cast<int32_t>(u);
    }
    float Single(std::size_t offset) const { return std::bit_cast<float>(Int(offset)); }

    // A length-prefixed Windows-1251 text of `capacity` characters as UTF-8.
    std::string Text(std::size_t offset, int capacity, const char* field) const {
        Need(offset, static_cast<std::size_t>(capacity) + 1);
        if (bytes_[offset] > capacity)
            throw RangeError(std::string("record ") + record_ + " field " + field + ": text length " +
                             std::to_string(bytes_[offset]) + " above its capacity " + std::to_string(capacity));
        return Cp1251FieldToString(ConstCp1251Field(bytes_, offset, capacity));
    }

    // An array of int32 or byte elements (nested for several dimensions),
    // element after element with the last index fastest.  Returns the offset
    // after the array.
    template <typename A>
    std::size_t Array(std::size_t offset, A& out) const {
        for (auto& e : out) {
            using E = std::remove_reference_t<decltype(e)>;
            if constexpr (IsCheckedArray<E>::value) {
                offset = Array(offset, e);
            } else if constexpr (std::is_same_v<E, int32_t>) {
                e = Int(offset);
                offset += 4;
            } else {
                static_assert(std::is_same_v<E, uint8_t>, "record arrays hold int32 or bytes");
                e = Byte(offset);
                offset += 1;
            }
        }
        return offset;
    }

private:
    void Need(std::size_t offset, std::size_t n) const {
        if (offset + n > bytes_.size())
            throw RangeError(std::string("record ") + record_ + ": field at offset " + std::to_string(offset) +
                             " passes its end");
    }

    std::span<const uint8_t> bytes_;
    const char* record_;
};

}  // namespace

// Rule order list.
//   0  int32[1500]  Entries
void DecodeRecord(std::span<const uint8_t> bytes, Usl0& out) {
    const RecordReader r(bytes, kUsl0Bytes, "Usl0");
    r.Array(0, out.Entries);
}

// Coded-property condition.
//   0 Number  4 Group  8 Mark  12 Property  16 int32[4] Values  32 Sense
//   36 LeadMode  40 MinLeads  44 Ott ShownLeads  92 Ott TestLeads
void DecodeRecord(std::span<const uint8_t> bytes, Usl1& out) {
    const RecordReader r(bytes, kUsl1Bytes, "Usl1");
    out.Number = r.Int(0);
    out.Group = r.Int(4);
    out.Mark = r.Int(8);
    out.Property = r.Int(12);
    r.Array(16, out.Values);
    out.Sense = r.Int(32);
    out.LeadMode = r.Int(36);
    out.MinLeads = r.Int(40);
    r.Array(44, out.ShownLeads);
    r.Array(92, out.TestLeads);
}

// Parameter-versus-threshold condition.
//   0 Number  4 Group  8 Mark  12 Param  16 Relation  20 single Threshold
//   24 single Tolerance  28 LeadMode  32 MinLeads  36 Ott ShownLeads
//   84 Ott TestLeads
void DecodeRecord(std::span<const uint8_t> bytes, Usl2& out) {
    const RecordReader r(bytes, kUsl2Bytes, "Usl2");
    out.Number = r.Int(0);
    out.Group = r.Int(4);
    out.Mark = r.Int(8);
    out.Param = r.Int(12);
    out.Relation = r.Int(16);
    out.Threshold = r.Single(20);
    out.Tolerance = r.Single(24);
    out.LeadMode = r.Int(28);
    out.MinLeads = r.Int(32);
    r.Array(36, out.ShownLeads);
    r.Array(84, out.TestLeads);
}

// Two-parameter condition.
//   0 Number  4 Group  8 Mark  12 int32[2] Params  20 Operation  24 Relation
//   28 single Threshold  32 single Tolerance  36 LeadMode  40 MinLeads
//   44 Ott ShownLeads  92 Ott TestLeads
void DecodeRecord(std::span<const uint8_t> bytes, Usl3& out) {
    const RecordReader r(bytes, kUsl3Bytes, "Usl3");
    out.Number = r.Int(0);
    out.Group = r.Int(4);
    out.Mark = r.Int(8);
    r.Array(12, out.Params);
    out.Operation = r.Int(20);
    out.Relation = r.Int(24);
    out.Threshold = r.Single(28);
    out.Tolerance = r.Single(32);
    out.LeadMode = r.Int(36);
    out.MinLeads = r.Int(40);
    r.Array(44, out.ShownLeads);
    r.Array(92, out.TestLeads);
}

// Inter-lead condition.
//   0 Number  4 Group  8 Mark  12 int32[2] Params  20 Operation  24 Relation
//   28 single Threshold  32 single Tolerance  36 int32[2] Leads
void DecodeRecord(std::span<const uint8_t> bytes, Usl4& out) {
    const RecordReader r(bytes, kUsl4Bytes, "Usl4");
    out.Number = r.Int(0);
    out.Group = r.Int(4);
    out.Mark = r.Int(8);
    r.Array(12, out.Params);
    out.Operation = r.Int(20);
    out.Relation = r.Int(24);
    out.Threshold = r.Single(28);
    out.Tolerance = r.Single(32);
    r.Array(36, out.Leads);
}

// Composite rule.
//   0 Number  4 Group  8 Mark  12 int32[5] TermKinds  32 int32[5] TermRows
//   52 int32[5] TermNegated  72 Combination  76 LeadMode  80 MinLeads
//   84 Ott ShownLeads  132 Ott TestLeads  180 Tex Comment
//   261 ExplanationLine
void DecodeRecord(std::span<const uint8_t> bytes, Usl5& out) {
    const RecordReader r(bytes, kUsl5Bytes, "Usl5");
    out.Number = r.Int(0);
    out.Group = r.Int(4);
    out.Mark = r.Int(8);
    r.Array(12, out.TermKinds);
    r.Array(32, out.TermRows);
    r.Array(52, out.TermNegated);
    out.Combination = r.Int(72);
    out.LeadMode = r.Int(76);
    out.MinLeads = r.Int(80);
    r.Array(84, out.ShownLeads);
    r.Array(132, out.TestLeads);
    out.Comment = r.Text(180, kTexCapacity, "Comment");
    out.ExplanationLine = r.Int(261);
}

// Count rule.
//   0 Number  4 MinTrue  8 Mark  12 Tex Comment  93 Wall
//   97 int32[16] TermKinds  161 int32[16] TermRows
void DecodeRecord(std::span<const uint8_t> bytes, Usl6& out) {
    const RecordReader r(bytes, kUsl6Bytes, "Usl6");
    out.Number = r.Int(0);
    out.MinTrue = r.Int(4);
    out.Mark = r.Int(8);
    out.Comment = r.Text(12, kTexCapacity, "Comment");
    out.Wall = r.Int(93);
    r.Array(97, out.TermKinds);
    r.Array(161, out.TermRows);
}

// Conclusion statement.
//   0 Number  4 Tex Text  85 Tex10 Code  (96 Tex, 177 Tex10, 188 Tex40 unused)
//   229 byte Severity  230 byte StatementKind  231 byte WriteOption
//   232 byte[4] Phrases  236 int32[15] CheckKinds  296 int32[15] CheckRows
//   356 byte[15] CheckFlags  371 int32[8] BranchKinds  403 int32[8] BranchRows
//   435 byte[8] BranchFlags  443 int32[8] BranchWalls
//   475 int32[8][10] ExceptionKinds  795 int32[8][10] ExceptionRows
//   1115 byte[8][10] ExceptionFlags  1195 int32[2] DynamicsValues
//   1203 DynamicsValue3  1207 DynamicsValue4  1211 DynamicsValue5
//   1215 AdviceValue1  1219 TableIndex  1223 AdviceValue2  1227 TwoDigitCode
//   (1231 unused)
void DecodeRecord(std::span<const uint8_t> bytes, Usl7& out) {
    const RecordReader r(bytes, kUsl7Bytes, "Usl7");
    out.Number = r.Int(0);
    out.Text = r.Text(4, kTexCapacity, "Text");
    out.Code = r.Text(85, kTex10Capacity, "Code");
    out.Severity = r.Byte(229);
    out.StatementKind = r.Byte(230);
    out.WriteOption = r.Byte(231);
    r.Array(232, out.Phrases);
    r.Array(236, out.CheckKinds);
    r.Array(296, out.CheckRows);
    r.Array(356, out.CheckFlags);
    r.Array(371, out.BranchKinds);
    r.Array(403, out.BranchRows);
    r.Array(435, out.BranchFlags);
    r.Array(443, out.BranchWalls);
    r.Array(475, out.ExceptionKinds);
    r.Array(795, out.ExceptionRows);
    r.Array(1115, out.ExceptionFlags);
    r.Array(1195, out.DynamicsValues);
    out.DynamicsValue3 = r.Int(1203);
    out.DynamicsValue4 = r.Int(1207);
    out.DynamicsValue5 = r.Int(1211);
    out.AdviceValue1 = r.Int(1215);
    out.TableIndex = r.Int(1219);
    out.AdviceValue2 = r.Int(1223);
    out.TwoDigitCode = r.Int(1227);
}

// Phrase row.
//   0 Number  4 Spacing  8 PhraseBank  12 Tex40[2] Texts (12, 53)
//   (94, 135 Tex40 unused)  176 int32[2][3] PrereqKinds
//   200 int32[2][3] PrereqRows  224 int32[2][3] PrereqStates
void DecodeRecord(std::span<const uint8_t> bytes, Usl8& out) {
    const RecordReader r(bytes, kUsl8Bytes, "Usl8");
    out.Number = r.Int(0);
    out.Spacing = r.Int(4);
    out.PhraseBank = r.Int(8);
    out.Texts[1] = r.Text(12, kTex40Capacity, "Texts[1]");
    out.Texts[2] = r.Text(53, kTex40Capacity, "Texts[2]");
    r.Array(176, out.PrereqKinds);
    r.Array(200, out.PrereqRows);
    r.Array(224, out.PrereqStates);
}

// Current-versus-earlier condition.
//   0 Number  4 Group  8 Mark  12 Param  16 PreviousParam  20 Operation
//   24 Relation  28 single Threshold  32 single Tolerance  36 LeadMode
//   40 MinLeads  44 Ott ShownLeads  92 Ott TestLeads
void DecodeRecord(std::span<const uint8_t> bytes, Usl9& out) {
    const RecordReader r(bytes, kUsl9Bytes, "Usl9");
    out.Number = r.Int(0);
    out.Group = r.Int(4);
    out.Mark = r.Int(8);
    out.Param = r.Int(12);
    out.PreviousParam = r.Int(16);
    out.Operation = r.Int(20);
    out.Relation = r.Int(24);
    out.Threshold = r.Single(28);
    out.Tolerance = r.Single(32);
    out.LeadMode = r.Int(36);
    out.MinLeads = r.Int(40);
    r.Array(44, out.ShownLeads);
    r.Array(92, out.TestLeads);
}

// Dynamics condition over statements.
//   0 Number  4 Mark  8 int32[10] StatementNumbers  48 byte UseCurrent
//   49 byte UseStatus  50 CombineMode  54 int32[7] Walls
void DecodeRecord(std::span<const uint8_t> bytes, Usl10& out) {
    const RecordReader r(bytes, kUsl10Bytes, "Usl10");
    out.Number = r.Int(0);
    out.Mark = r.Int(4);
    r.Array(8, out.StatementNumbers);
    out.UseCurrent = r.Byte(48);
    out.UseStatus = r.Byte(49);
    out.CombineMode = r.Int(50);
    r.Array(54, out.Walls);
}

// Increase and decrease line.
//   0 Number  4 Tex Text  (85 Tex unused)  166 int32[4] StatementList
//   182 int32[2] GateKinds  190 int32[2] GateRows
void DecodeRecord(std::span<const uint8_t> bytes, Usl91& out) {
    const RecordReader r(bytes, kUsl91Bytes, "Usl91");
    out.Number = r.Int(0);
    out.Text = r.Text(4, kTexCapacity, "Text");
    r.Array(166, out.StatementList);
    r.Array(182, out.GateKinds);
    r.Array(190, out.GateRows);
}

// Change rows of the comparison, r = 1..52, side a = 1..2.
//   0 int32[52] RowStatement  208 int32[52] GateNegation  416 int32[52] GateKind
//   624 int32[52] GateRow  832 int32[52][2][0..2] RowClass
//   2080 int32[52][2][2] SubKind  2912 SubRow  3744 SubNegation
void DecodeRecord(std::span<const uint8_t> bytes, Usl92& out) {
    const RecordReader r(bytes, kUsl92Bytes, "Usl92");
    r.Array(0, out.RowStatement);
    r.Array(208, out.GateNegation);
    r.Array(416, out.GateKind);
    r.Array(624, out.GateRow);
    r.Array(832, out.RowClass);
    r.Array(2080, out.SubKind);
    r.Array(2912, out.SubRow);
    r.Array(3744, out.SubNegation);
}

// Statement order and per-entry statement lists.
//   0 int32[127] StatementOrder  (508 Tex40[55], 2763 int32[55] unused)
//   2983 int32[55][8] TableRows  (4743 int32[127] unused)
void DecodeRecord(std::span<const uint8_t> bytes, Uslp& out) {
    const RecordReader r(bytes, kUslpBytes, "Uslp");
    r.Array(0, out.StatementOrder);
    r.Array(2983, out.TableRows);
}

// Finding flags, one byte per row.
//   0 V1[230]  230 V2[460]  690 V3[150]  840 V4[140]  980 V5[1020]
//   2000 V6[110]  2110 V7[127]  2237 phrase flags [50][2]  2337 V9[120]
//   2457 V10[75]
void DecodeRecord(std::span<const uint8_t> bytes, Sled& out) {
    const RecordReader r(bytes, kSledBytes, "Sled");
    r.Array(0, out.V1);
    r.Array(230, out.V2);
    r.Array(690, out.V3);
    r.Array(840, out.V4);
    r.Array(980, out.V5);
    r.Array(2000, out.V6);
    r.Array(2110, out.V7);
    r.Array(2237, out.PhraseFlags);
    r.Array(2337, out.V9);
    r.Array(2457, out.V10);
}

}  // namespace ecg
