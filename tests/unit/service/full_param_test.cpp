/*
 * Checks that a TDinamicParams snapshot survives the way into the FullParam JSON object and back.
 * FilledSnapshot makes a repeatable snapshot from a seed, SnapshotToFullParam turns it into an
 * object, ItemWith wraps that into the bytes of an item, and ReadFullParam restores a snapshot
 * from them. The fault tests edit one place of a good object and look at both the result and the
 * target, because reading runs in a fixed order, stops at the first fault and keeps what it stored
 * before. The last test holds the direct text writer to the output of the object form.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include <cmath>
#include <limits>

#include "results/json/json_answer.h"
#include "service/full_param.h"
#include "service/processor.h"

using namespace ecg;
using OJson = nlohmann::ordered_json;

namespace {

// A snapshot with every field of the format set to varied values.
TDinamicParams FilledSnapshot(unsigned seed) {
    // The same seed gives the same snapshot within a run, so a failure can be repeated and two
    // seeds give two distinguishable snapshots. Adding or moving a draw changes the values that
    // follow it.
    std::mt19937 rng(seed);
    auto byte = [&] { return static_cast<uint8_t>(rng() % 256); };
    // Shifts 0..65535 to -32768..32767, so negative values and both limits of the type can occur.
    auto i16 = [&] { return static_cast<int16_t>(static_cast<int>(rng() % 65536) - 32768); };
    auto i32 = [&] { return static_cast<int32_t>(rng()); };
    // dp_zakl_text and dp_reserve_text are left as they start. FullParam has no member for them,
    // so filled texts would be lost on the way and the round trips would compare unequal.
    TDinamicParams s;
    for (int k = 1; k <= 127; ++k) {
        s.dp_din1.Status[k] = byte();
        for (int j = 1; j <= 8; ++j) s.dp_din1.Localisation[k][j] = byte();
    }
    for (int k = 1; k <= 50; ++k)
        for (int j = 1; j <= 3; ++j) s.dp_din1.PhraseFlags[k][j] = byte();
    s.dp_zu.Level = byte();
    for (int k = 1; k <= 10; ++k) s.dp_zu.Codes[k] = byte();
    s.dp_tpr.EcgNumber = i32();
    std::uniform_real_distribution<float> real(-2000.0f, 2000.0f);
    // Every third column is scaled down to within -2..2, so that values with many decimals after a
    // leading zero occur beside those in the hundreds and thousands.
    for (int r = 0; r <= 12; ++r)
        for (int f = 1; f <= 46; ++f) s.dp_tpr.Values[r][f] = (f % 3 == 0) ? real(rng) / 1000.0f : real(rng);
    // Fixed picks on top of the random values: a short decimal, and a very small and a very large
    // number that common formatting would write with an exponent.
    s.dp_tpr.Values[0][1] = 0.092f;
    s.dp_tpr.Values[0][2] = 1e-7f;
    s.dp_tpr.Values[0][3] = -3.4e20f;
    for (int l = 1; l <= 12; ++l)
        for (int c = 1; c <= 15; ++c) s.dp_tpr.LeadCodes[l][c] = i16();
    for (int c = 1; c <= 34; ++c) s.dp_tpr.EcgCodes[c] = i16();
    for (int g = 1; g <= 3; ++g) {
        for (int c = 1; c <= 300; ++c) s.dp_x6[g][c] = i32();
        for (int c = 0; c <= 300; ++c) s.dp_rr[g][c] = i16();
        s.dp_cikl[g] = i16();
    }
    for (int k = 1; k <= 127; ++k) s.dp_stat_z.stat_zakl[k] = i16();
    for (int r = 1; r <= 30; ++r)
        for (int c = 1; c <= 7; ++c) s.dp_stat_z.stat_lok[r][c] = i16();
    for (int k = 1; k <= 4; ++k) s.dp_stat_z.stat_T_91[k] = i16(), s.dp_stat_z.stat_pr[k] = i16();
    for (int k = 1; k <= 52; ++k) s.dp_stat_z.stat_T_92[k] = i16();
    for (int k = 0; k <= 7; ++k) s.dp_stat_z.stat_r_din[k] = i16();
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 12; ++c) s.dp_stat_z.stat_pr2[r][c] = i16();
    for (din_rez* d : {&s.dp_rez_din, &s.dp_rezdin_op}) {
        d->r_din = byte(), d->sm_bl_ma = byte(), d->Uh_Ul = byte();
        for (int k = 1; k <= 7; ++k) d->rep_[k] = byte(), d->inf_[k] = byte();
        for (int k = 1; k <= 12; ++k) d->T_ot[k] = byte();
        for (int k = 1; k <= 4; ++k) d->T_91[k] = byte();
        for (int k = 1; k <= 52; ++k) d->T_92[k] = byte();
        for (int k = 1; k <= 32; ++k) d->kod_za[k] = byte();
    }
    s.dp_oo.GroupLeadCount = i16();
    for (int k = 1; k <= 12; ++k) s.dp_oo.LeadOrderList[k] = i16();
    s.dp_oo.LayoutValue = i32();
    s.dp_oo.LayoutMode = i16();
    s.dp_consulting = i32(), s.dp_base = i32(), s.dp_takt = i32();
    s.dp_zu_din.Level = byte();
    for (int k = 1; k <= 10; ++k) s.dp_zu_din.Codes[k] = byte();
    return s;
}

// Compares member by member, the two texts included. A member added to TDinamicParams has to be
// added here as well, or its loss in a round trip would go unnoticed.
bool SameBytes(const TDinamicParams& a, const TDinamicParams& b) {
    // Padding is zero in both: every snapshot here starts value-initialised.
    return a.dp_din1 == b.dp_din1 && a.dp_zu == b.dp_zu && a.dp_tpr == b.dp_tpr && a.dp_x6 == b.dp_x6 &&
           a.dp_rr == b.dp_rr && a.dp_cikl == b.dp_cikl && a.dp_stat_z == b.dp_stat_z &&
           a.dp_rez_din == b.dp_rez_din && a.dp_oo == b.dp_oo && a.dp_consulting == b.dp_consulting &&
           a.dp_base == b.dp_base && a.dp_rezdin_op == b.dp_rezdin_op && a.dp_takt == b.dp_takt &&
           a.dp_zu_din == b.dp_zu_din && a.dp_zakl_text == b.dp_zakl_text && a.dp_reserve_text == b.dp_reserve_text;
}

TByteArray ItemWith(const OJson& full) {
    OJson item = OJson::object();
    item["InputDateTime"] = "07.06.2024 10:15:00";
    item["FullParam"] = full;
    const std::string s = item.dump();
    return TByteArray(s.begin(), s.end());
}

}  // namespace

TEST(FullParam, MembersInTheFixedOrder) {
    const OJson o = SnapshotToFullParam(TDinamicParams{});
    std::vector<std::string> keys;
    for (auto it = o.begin(); it != o.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"dp_din1", "dp_zu", "dp_tpr", "dp_x6", "dp_rr", "dp_cikl", "dp_stat_z",
                                              "dp_rez_din", "dp_oo", "dp_consulting", "dp_base", "dp_rezdin_op",
                                              "dp_takt", "dp_zu_din"}));
    // List elements are objects whose key is the index, and the first index differs between lists.
    // Ml2 rows start at "0" although Localisation counts from 1, zakl ends with "10" at position
    // 9, and a list of dp_rr runs from "0" to "300", which makes 301 elements.
    EXPECT_EQ(o["dp_din1"].begin().key(), "Ml2");
    EXPECT_EQ(o["dp_din1"]["Ml2"].size(), 127u);
    EXPECT_EQ(o["dp_din1"]["Ml2"][0].size(), 8u);
    EXPECT_EQ(o["dp_din1"]["Ml2"][0].begin().key(), "0");
    EXPECT_EQ(o["dp_zu"]["zakl"][9].begin().key(), "10");
    EXPECT_EQ(o["dp_rr"]["1"][0].begin().key(), "0");
    EXPECT_EQ(o["dp_rr"]["1"].size(), 301u);
    EXPECT_EQ(o["dp_stat_z"]["stat_r_din"][0].begin().key(), "0");
    EXPECT_EQ(o["dp_tpr"]["Tc"].size(), 13u);
    EXPECT_EQ(o["dp_tpr"]["Tc"][0][45].begin().key(), "46");
    // Values are written as text, zero included, not as JSON numbers.
    EXPECT_EQ(o["dp_tpr"]["Tc"][0][0]["1"], "0");
    EXPECT_EQ(o["dp_oo"].begin().key(), "Strok1");
}

TEST(FullParam, RoundTripRestoresEveryFieldFloatForFloat) {
    for (unsigned seed : {1u, 2u, 3u}) {
        const TDinamicParams sent = FilledSnapshot(seed);
        TDinamicParams restored;
        TCGMProcessor proc;
        ASSERT_TRUE(ReadFullParam(proc, ItemWith(SnapshotToFullParam(sent)), restored));
        EXPECT_TRUE(SameBytes(sent, restored));
        // Through the text form, as the host stores it.
        const std::string text = SnapshotToFullParam(sent).dump();
        TDinamicParams again;
        // nlohmann::json sorts members by key, so this parse loses the written order. Restoring
        // has to find members by name, not by position.
        ASSERT_TRUE(RestoreFullParam(nlohmann::json::parse(text), again));
        EXPECT_TRUE(SameBytes(sent, again));
    }
}

TEST(FullParam, RealsAreFixedTextWithoutExponent) {
    EXPECT_EQ(FloatToFixedText(0.092f), "0.092");
    EXPECT_EQ(FloatToFixedText(120.0f), "120");
    EXPECT_EQ(FloatToFixedText(-0.5f), "-0.5");
    // Fixed notation needs enough decimals to bring back the very same float: rounding 1e-7 to six
    // places would give 0.
    const std::string tiny = FloatToFixedText(1e-7f);
    EXPECT_EQ(tiny.find('e'), std::string::npos);
    EXPECT_EQ(std::stof(tiny), 1e-7f);
}

TEST(FullParam, ItemWithoutFullParamLeavesSnapshotUntouched) {
    TCGMProcessor proc;
    TDinamicParams s = FilledSnapshot(7);
    const TDinamicParams before = s;
    const std::string item = R"({"InputDateTime":"07.06.2024 10:15:00"})";
    EXPECT_FALSE(ReadFullParam(proc, TByteArray(item.begin(), item.end()), s));
    EXPECT_TRUE(SameBytes(before, s));
    const std::string broken = "{not json";
    EXPECT_FALSE(ReadFullParam(proc, TByteArray(broken.begin(), broken.end()), s));
}

TEST(FullParam, MalformedVariants) {
    const TDinamicParams sent = FilledSnapshot(11);
    const OJson good = SnapshotToFullParam(sent);
    // The lists of fixed length must match exactly: Tp0 has 34 elements, so erase(33) takes the
    // last one, and zakl has 10. An element must also carry the key of its own position, and a
    // value must fit its type, so 40000 fails where 32767 is the limit. The cycle lists are the
    // exception and may be short, and plain JSON numbers are accepted in place of strings.
    struct Case {
        const char* name;
        std::function<void(OJson&)> edit;
        bool accepted;
    } cases[] = {
        {"Tp0 of 33 elements", [](OJson& o) { o["dp_tpr"]["Tp0"].erase(33); }, false},
        {"zakl of 11 elements", [](OJson& o) { o["dp_zu"]["zakl"].push_back(OJson{{"11", "0"}}); }, false},
        {"byte of 256", [](OJson& o) { o["dp_zu"]["cito"] = "256"; }, false},
        {"int16 of 40000", [](OJson& o) { o["dp_tpr"]["Tp"][0][0]["1"] = "40000"; }, false},
        {"wrong index member", [](OJson& o) { o["dp_tpr"]["Tp0"][3] = OJson{{"5", "1"}}; }, false},
        {"not a number", [](OJson& o) { o["dp_base"] = "x"; }, false},
        {"group not an object", [](OJson& o) { o["dp_oo"] = OJson::array(); }, false},
        {"Tc row short", [](OJson& o) { o["dp_tpr"]["Tc"][2].erase(45); }, false},
        {"numbers in place of strings", [](OJson& o) { o["dp_base"] = 12; o["dp_tpr"]["Tc"][0][0]["1"] = 0.5; }, true},
        {"short cycle lists", [](OJson& o) { o["dp_x6"]["2"] = OJson::array({OJson{{"1", "5"}}}); }, true},
    };
    for (const auto& c : cases) {
        OJson o = good;
        c.edit(o);
        // Starts without the sent values, so finding dp_din1 in it afterwards proves that this
        // member was read even when the item is refused.
        TDinamicParams target;
        TCGMProcessor proc;
        EXPECT_EQ(ReadFullParam(proc, ItemWith(o), target), c.accepted) << c.name;
        EXPECT_EQ(target.dp_din1, sent.dp_din1) << c.name << ": values read before the fault stay";
    }
    // Short cycle lists keep the cycles they do not reach.
    OJson o = good;
    o["dp_x6"]["2"] = OJson::array({OJson{{"1", "5"}}});
    TDinamicParams target;
    // A marker in a cycle that the shortened list does not reach: reading must store 5 in cycle 1
    // and neither clear nor overwrite cycle 2.
    target.dp_x6[2][2] = 77;
    TCGMProcessor proc;
    ASSERT_TRUE(ReadFullParam(proc, ItemWith(o), target));
    EXPECT_EQ(target.dp_x6[2][1], 5);
    EXPECT_EQ(target.dp_x6[2][2], 77);
}

TEST(FullParam, ValueTextsThatAreNoFiniteDecimalNumberAreFaults) {
    const TDinamicParams sent = FilledSnapshot(13);
    const OJson good = SnapshotToFullParam(sent);
    // A leading plus is accepted, but spaces around the number, a decimal comma, hexadecimal
    // digits, an empty text, null and true are not. 1e39 is a proper number and still refused,
    // since a float ends near 3.4e38. The value 1e-7 stands as a JSON number, not as text.
    struct Case {
        OJson real;  // a measurement value of "Tc"
        bool accepted;
        float stored;
    } reals[] = {
        {"1.5", true, 1.5f}, {"-0.25", true, -0.25f}, {"+2", true, 2.0f}, {"7", true, 7.0f},
        {1e-7, true, 1e-7f},  // a JSON number, written with an exponent
        {"inf", false, 0}, {"-inf", false, 0}, {"infinity", false, 0}, {"INF", false, 0},
        {"nan", false, 0}, {"-nan", false, 0}, {"NaN", false, 0}, {"nan(1)", false, 0},
        {"1e39", false, 0},  // beyond the single-precision range
        {"0x10", false, 0}, {"1,5", false, 0}, {" 1.5", false, 0}, {"1.5 ", false, 0},
        {"", false, 0}, {"-", false, 0}, {"1.5x", false, 0}, {OJson(), false, 0}, {true, false, 0},
    };
    for (const auto& c : reals) {
        OJson o = good;
        // Rows count from 0 and values from 1, so position 9 holds the key "10" and ends up in
        // Values[4][10].
        o["dp_tpr"]["Tc"][4][9]["10"] = c.real;
        TDinamicParams target;
        TCGMProcessor proc;
        EXPECT_EQ(ReadFullParam(proc, ItemWith(o), target), c.accepted) << c.real.dump();
        if (c.accepted) {
            EXPECT_EQ(target.dp_tpr.Values[4][10], c.stored) << c.real.dump();
        }
    }
    // Integers take plain digits: "1.0" and "1e2" are refused although their values are whole.
    const char* ints[] = {"inf", "nan", "1.0", "1e2", "0x10", "12a", ""};
    for (const char* text : ints) {
        OJson o = good;
        o["dp_takt"] = text;
        TDinamicParams target;
        TCGMProcessor proc;
        EXPECT_FALSE(ReadFullParam(proc, ItemWith(o), target)) << text;
    }
}

TEST(FullParam, FaultKeepsEveryValueStoredBeforeIt) {
    const TDinamicParams sent = FilledSnapshot(17);
    const OJson good = SnapshotToFullParam(sent);
    // The target starts with other values than those sent, so each compared field shows whether it
    // was read from the item or left as it was.
    TDinamicParams old = FilledSnapshot(19);
    struct Case {
        const char* name;
        std::function<void(OJson&)> edit;
        std::function<void(const TDinamicParams&)> check;
    } cases[] = {
        {"Tc row 4, value 10 is nan", [](OJson& o) { o["dp_tpr"]["Tc"][4][9]["10"] = "nan"; },
         [&](const TDinamicParams& t) {
             EXPECT_EQ(t.dp_din1, sent.dp_din1);
             EXPECT_EQ(t.dp_zu, sent.dp_zu);
             EXPECT_EQ(t.dp_tpr.EcgNumber, sent.dp_tpr.EcgNumber);
             // The fault sits at row 4, value 10. Rows 0 to 3 and values 1 to 9 of row 4 are
             // already stored; the rest of that row, the lead codes and dp_x6 come later and keep
             // their old content.
             for (int r = 0; r <= 3; ++r) EXPECT_EQ(t.dp_tpr.Values[r], sent.dp_tpr.Values[r]) << r;
             for (int f = 1; f <= 9; ++f) EXPECT_EQ(t.dp_tpr.Values[4][f], sent.dp_tpr.Values[4][f]) << f;
             for (int f = 10; f <= 46; ++f) EXPECT_EQ(t.dp_tpr.Values[4][f], old.dp_tpr.Values[4][f]) << f;
             EXPECT_EQ(t.dp_tpr.LeadCodes, old.dp_tpr.LeadCodes);
             EXPECT_EQ(t.dp_x6, old.dp_x6);
         }},
        {"Tp0 element 20 out of range", [](OJson& o) { o["dp_tpr"]["Tp0"][19]["20"] = "40000"; },
         [&](const TDinamicParams& t) {
             // The lead codes are read before Tp0, so they are complete, while Tp0 itself stops
             // after element 19.
             EXPECT_EQ(t.dp_tpr.LeadCodes, sent.dp_tpr.LeadCodes);
             for (int c = 1; c <= 19; ++c) EXPECT_EQ(t.dp_tpr.EcgCodes[c], sent.dp_tpr.EcgCodes[c]) << c;
             for (int c = 20; c <= 34; ++c) EXPECT_EQ(t.dp_tpr.EcgCodes[c], old.dp_tpr.EcgCodes[c]) << c;
         }},
        {"last level of 256", [](OJson& o) { o["dp_zu_din"]["cito"] = "256"; },
         [&](const TDinamicParams& t) {
             // Everything but the level itself was read before it.
             TDinamicParams want = sent;
             // The level of dp_zu_din is read after its codes and is the last value of the whole
             // object, so a fault there leaves nothing else unread.
             want.dp_zu_din.Level = old.dp_zu_din.Level;
             want.dp_zakl_text = old.dp_zakl_text;
             want.dp_reserve_text = old.dp_reserve_text;
             EXPECT_TRUE(SameBytes(want, t));
         }},
    };
    for (const auto& c : cases) {
        // The check functions do not name their case, so the trace adds it to their failure
        // messages.
        SCOPED_TRACE(c.name);
        OJson o = good;
        c.edit(o);
        TDinamicParams target = old;
        TCGMProcessor proc;
        EXPECT_FALSE(ReadFullParam(proc, ItemWith(o), target));
        c.check(target);
    }
}

TEST(FullParam, DocumentThatIsNoJsonIsNoRestore) {
    // The texts fail for different reasons: broken syntax, no content, a number beyond the range
    // of a double, and a byte that is no valid UTF-8. The last two parse well but are an array and
    // a number, not an object with members. For each the result is false and the snapshot stays as
    // it was.
    const char* texts[] = {"{not json", "", "{\"FullParam\": 1e400}", "{\"FullParam\": \"\xFF\"}", "[1,2]", "5"};
    for (const char* text : texts) {
        TCGMProcessor proc;
        TDinamicParams s = FilledSnapshot(23);
        const TDinamicParams before = s;
        const std::string item(text);
        EXPECT_FALSE(ReadFullParam(proc, TByteArray(item.begin(), item.end()), s)) << text;
        EXPECT_TRUE(SameBytes(before, s)) << text;
    }
}

// The snapshot written straight as answer text is byte for byte the answer's
// rendering of the snapshot's object, for a fresh snapshot, filled ones, and
// reals that are no finite number (written as 0) or at the float limits.
TEST(FullParam, DirectTextEqualsTheRenderedObject) {
    std::vector<TDinamicParams> snapshots = {TDinamicParams{}, FilledSnapshot(29), FilledSnapshot(31)};
    TDinamicParams odd = FilledSnapshot(37);
    // JSON has no notation for NaN or infinity, so both writers must agree on 0 for the first two
    // values. The largest float, the smallest negative one and minus zero test the digits and the
    // sign.
    odd.dp_tpr.Values[1][1] = std::numeric_limits<float>::quiet_NaN();
    odd.dp_tpr.Values[1][2] = -std::numeric_limits<float>::infinity();
    odd.dp_tpr.Values[1][3] = std::numeric_limits<float>::max();
    odd.dp_tpr.Values[1][4] = -std::numeric_limits<float>::denorm_min();
    odd.dp_tpr.Values[1][5] = -0.0f;
    snapshots.push_back(odd);
    // The object form is the reference here. A change to the format has to be made in both
    // writers, or the texts drift apart.
    for (const TDinamicParams& s : snapshots)
        EXPECT_EQ(SnapshotToFullParamText(s), RenderAnswerText(SnapshotToFullParam(s)));
    // Inside an answer object, among other members.
    OJson doc = OJson::object();
    doc["a"] = "1";
    // Wrapped this way the finished text goes into the answer as it is. As a plain string member
    // it would be quoted and escaped, and the two answers would differ.
    doc["FullParam"] = PreRenderedAnswerText(SnapshotToFullParamText(odd));
    doc["b"] = OJson::array({"2"});
    OJson tree = OJson::object();
    tree["a"] = "1";
    tree["FullParam"] = SnapshotToFullParam(odd);
    tree["b"] = OJson::array({"2"});
    EXPECT_EQ(RenderAnswerText(doc), RenderAnswerText(tree));
}
