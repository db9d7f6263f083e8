// A narrow flutter conducted 2:1 is read as a flutter with its narrow QRS:
// the flutter wave that runs into the edge of each complex is no part of it,
// so neither a wide-QRS tachycardia nor a conduction delay is read off it,
// and nothing urgent.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/default_set_recordings.h"
#include "support/default_tables_test.h"
#include "support/reading_cases.h"
#include "support/regular_rhythm_recordings.h"
#include "support/request_answers.h"

using namespace ecg::test;
using nlohmann::ordered_json;

namespace {

class NarrowFlutterAnswer : public DefaultTablesTest {};

const std::string kWide = "-Тахикардический ритм с широкими комплексами QRS (желудочковая тахикардия не исключена) с ЧСС ";

// Flutter conducted 2:1 through the default narrow QRS (about 95 ms), the
// flutter waves `rate` per minute, the start of a wave `av_s` before the
// conducted R apex.
SyntheticEcgOptions NarrowFlutter(double rate, double av_s) {
    SyntheticEcgOptions o = WithScaledFlutter(PlainRecording(11), 2, 1.0, av_s);
    o.atrial.flutter_rate_per_min = rate;
    return o;
}

// The QRS duration of the answer's main parameters, seconds.
double AnswerQrs(const ordered_json& doc) { return std::stod(doc["mainParameters"]["qrs"]["value"].get<std::string>()); }

// The ST deviations of the answer's parameters table, millimetres, lead by
// lead (I, II, III, aVR, aVL, aVF, V1..V6).
std::vector<double> StDeviations(const ordered_json& doc) {
    const std::string text = doc["parametersTable"]["st"].get<std::string>();
    std::vector<double> out;
    for (std::size_t from = 0, to = text.find(';'); to != std::string::npos; from = to + 1, to = text.find(';', from))
        out.push_back(std::stod(text.substr(from, to - from)));
    EXPECT_EQ(out.size(), 12u) << text;
    return out;
}

// A narrow flutter reads flutter with its narrow QRS: no wide-QRS,
// conduction, bundle-branch, injury, sinus or undetermined line, not
// urgent, the QRS under 0.11 s.
void ExpectNarrowFlutter(const char* name, const SyntheticEcgOptions& o) {
    const LinesCase lines{name,
                          o,
                          AllLeads(),
                          {"-Трепетание предсердий"},
                          {kWide, "проводимости", "ножки", "повреждение", "подъём", "Синусов", kUndetermined}};
    const ordered_json doc = AnswerWithLines(lines);
    EXPECT_NE(doc["commonRec"]["code"], "7");
    EXPECT_EQ(doc["decision"]["cito"], "false");
    EXPECT_LT(AnswerQrs(doc), 0.11);
}

// A flutter of tall waves conducted `ratio`:1 through the default narrow QRS,
// the waves `wave_scale` times the default, a wave starting `av_s` before the
// conducted R apex, the T waves moved by `t_delay_s`.
struct TallFlutterCase {
    const char* name;
    int sample_rate;
    uint32_t seed;
    double rate, wave_scale, av_s, t_delay_s;
};

// The case's flutter conducted `ratio`:1 over the plain recording.
SyntheticEcgOptions TallFlutterDraw(const TallFlutterCase& c, int ratio) {
    SyntheticEcgOptions o = WithScaledFlutter(PlainRecording(c.seed), ratio, c.wave_scale, c.av_s);
    o.atrial.flutter_rate_per_min = c.rate;
    o.sample_rate = c.sample_rate;
    o.t_delay_s = c.t_delay_s;
    return o;
}

void ExpectTallFlutterNarrow(const TallFlutterCase& c, int ratio) {
    SCOPED_TRACE(c.name);
    ExpectNarrowFlutter(c.name, TallFlutterDraw(c, ratio));
}

}  // namespace

// Flutter 2:1 at 300 per minute whose wave's fast limb ends just
// before each QRS onset (a wave starting 0.25 to 0.28 s before the R apex)
// or whose next wave rises from the QRS end.  The complexes the beat pass
// fused over the leads took that limb in (32 to 37 samples, 0.13 to 0.15 s,
// in every beat alike), so at 150 per minute they were marked a fast rhythm
// of wide complexes and the QRS raised to their width: 0.12 to 0.14 s with
// "-Неспецифическое нарушение внутрижелудочковой проводимости", for lead
// rows of 0.06 to 0.11 s.  The flutter waves measured between the complexes
// at twice the heart rate keep the duration of the lead rows.
TEST_F(NarrowFlutterAnswer, FlutterWaveAtTheComplexEdgeMakesNoWideQrs) {
    struct Case {
        const char* name;
        double rate, av_s;
    };
    const Case cases[] = {
        {"300 per minute, wave 0.25 s before the R apex", 300, 0.25},
        {"300 per minute, wave 0.26 s before the R apex", 300, 0.26},
        {"300 per minute, wave 0.27 s before the R apex", 300, 0.27},
        {"300 per minute, wave 0.28 s before the R apex", 300, 0.28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectNarrowFlutter(c.name, NarrowFlutter(c.rate, c.av_s));
    }
}

// Flutter at 290 to 300 per minute, conducted 2:1 or at a varying ratio,
// whose wave starts 0.10 to 0.14 s before the R apex: the next wave's fast
// limb rises (in V1 falls) from the level stretch after the S wave, 20 to
// 40 ms after the QRS end.  The QRS end of the inferior leads and V1 was
// placed at the top of that limb (lead rows of 0.12 to 0.14 s for a drawn
// QRS of about 90 ms), and the duration read 0.12 to 0.14 s with
// "-Неспецифическое нарушение внутрижелудочковой проводимости".  The
// duration ends at the foot of the limb.
TEST_F(NarrowFlutterAnswer, FlutterLimbAfterTheQrsEndIsNoPartOfIt) {
    struct Case {
        const char* name;
        double rate, av_s;
        std::vector<int> conduction;
    };
    const Case cases[] = {
        {"290 per minute 2:1, wave 0.12 s before the R apex", 290, 0.12, {2}},
        {"295 per minute 2:1, wave 0.12 s before the R apex", 295, 0.12, {2}},
        {"300 per minute 2:1, wave 0.12 s before the R apex", 300, 0.12, {2}},
        {"290 per minute 2:1, wave 0.10 s before the R apex", 290, 0.10, {2}},
        {"295 per minute 2:1, wave 0.14 s before the R apex", 295, 0.14, {2}},
        {"290 per minute at 2, 4, 3, 2, 4:1, wave 0.12 s before the R apex", 290, 0.12, {2, 4, 3, 2, 4}},
        {"290 per minute at 2, 3:1, wave 0.12 s before the R apex", 290, 0.12, {2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyntheticEcgOptions o = NarrowFlutter(c.rate, c.av_s);
        o.atrial.conduction = c.conduction;
        ExpectNarrowFlutter(c.name, o);
    }
}

// Flutter 2:1 at 280 and 300 per minute whose wave starts 0.07 s after the
// R apex, its fast limb rising (in V1 falling) from the S wave's return at
// the QRS end, with the T waves 0.02 to 0.04 s earlier than drawn by
// default (a QT of 0.26 to 0.28 s): no level stretch lies between the S
// wave and the limb, the trace runs slowly up into its foot on the early
// T wave.  The QRS end of the inferior leads, aVR, aVL and V1 was placed at
// the top of the limb (lead rows of 0.11 to 0.13 s for a drawn QRS of about
// 95 ms), and the duration read 0.12 s with
// "-Неспецифическое нарушение внутрижелудочковой проводимости".  The
// duration ends before the limb.
TEST_F(NarrowFlutterAnswer, FlutterLimbFromTheSWaveOnAnEarlyTWaveIsNoPartOfTheQrs) {
    struct Case {
        const char* name;
        int sample_rate;
        uint32_t seed;
        double rate, t_delay_s;
    };
    const Case cases[] = {
        {"280 per minute, T 0.04 s earlier, 250 per second, seed 12", 250, 12, 280, -0.04},
        {"280 per minute, T 0.04 s earlier, 250 per second, seed 13", 250, 13, 280, -0.04},
        {"280 per minute, T 0.04 s earlier, 500 per second, seed 13", 500, 13, 280, -0.04},
        {"300 per minute, T 0.02 s earlier, 1000 per second, seed 12", 1000, 12, 300, -0.02},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyntheticEcgOptions o = WithScaledFlutter(PlainRecording(c.seed), 2, 1.0, 60.0 / c.rate - 0.07);
        o.atrial.flutter_rate_per_min = c.rate;
        o.sample_rate = c.sample_rate;
        o.t_delay_s = c.t_delay_s;
        ExpectNarrowFlutter(c.name, o);
    }
}

// Flutter at 270 to 290 per minute, conducted 2:1 or at a varying ratio,
// whose wave starts 0.07 to 0.10 s before the R apex: the wave's fast limb
// rises (in V1 falls) and its slow limb turns back into a dip or a level
// stretch just before the steep limb of the QRS.  The onset of the leads
// where the wave rises the way of the complex was placed at the start of that
// wave, the wave taken for part of the complex or for a first R (lead rows up
// to 0.13 s, in II an R R' form that may decide the duration alone), and the
// duration read 0.12 to 0.13 s with
// "-Неспецифическое нарушение внутрижелудочковой проводимости".
// The duration starts at the foot of the QRS limb.
TEST_F(NarrowFlutterAnswer, FlutterWaveBeforeTheQrsOnsetIsNoPartOfIt) {
    struct Case {
        const char* name;
        double rate, av_s, wave_scale;
        std::vector<int> conduction;
    };
    const Case cases[] = {
        {"270 per minute at 2, 3:1, wave 0.08 s before the R apex", 270, 0.08, 1.0, {2, 3}},
        {"290 per minute at 2, 3:1, wave 0.08 s before the R apex", 290, 0.08, 1.0, {2, 3}},
        {"270 per minute 2:1, waves 1.5 times as high, 0.08 s before the R apex", 270, 0.08, 1.5, {2}},
        {"270 per minute at 2, 3:1, waves 1.5 times as high, 0.07 s before the R apex", 270, 0.07, 1.5, {2, 3}},
        {"270 per minute at 2, 3:1, waves 1.5 times as high, 0.10 s before the R apex", 270, 0.10, 1.5, {2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyntheticEcgOptions o = NarrowFlutter(c.rate, c.av_s);
        for (double& mv : o.atrial.flutter_mv) mv *= c.wave_scale;
        o.atrial.conduction = c.conduction;
        ExpectNarrowFlutter(c.name, o);
    }
}

// Flutter 2:1 at 280 to 320 per minute whose waves are twice the default
// (0.4 mV in II), the wave starting 0.03 to 0.06 s before the R apex, the
// T waves up to 0.06 s earlier than drawn by default.  The first complex
// stands 0.5 s into the record, and in the stretch before it (or after the
// last complex) a flutter wave stands alone: the beats took it for a
// complex, 0.2 to 0.24 s from its neighbour, and with that short first (or
// last) interval the beats no longer repeated one interval.  Where the
// atrial-wave search found none of the tall waves, the complexes fused with
// the flutter limbs measured 0.18 to 0.23 s and the answer read
// "-Тахикардический ритм с широкими комплексами QRS (желудочковая
// тахикардия не исключена)", level 7, urgent; where it measured them at
// twice the heart rate, they were not taken for flutter waves and the
// answer read a junctional rhythm with
// "-Острое повреждение миокарда с подъёмом сегмента ST ...", urgent.  Past
// those intervals the rhythm is strictly regular: the sawtooth between the
// complexes, or the waves at twice the heart rate, read flutter.
TEST_F(NarrowFlutterAnswer, TallFlutterWaveBeyondTheEdgeComplexesReadsFlutterNotUrgent) {
    struct Case {
        const char* name;
        int sample_rate;
        uint32_t seed;
        double rate, wave_before_r_s, t_delay_s;
    };
    const Case cases[] = {
        {"300 per minute, wave 0.06 s before the R apex, T 0.06 s earlier, 500 per second, seed 12", 500, 12, 300,
         0.06, -0.06},
        {"320 per minute, wave 0.06 s before the R apex, T 0.06 s earlier, 1000 per second, seed 12", 1000, 12, 320,
         0.06, -0.06},
        {"320 per minute, wave 0.05 s before the R apex, T 0.02 s earlier, 1000 per second, seed 11", 1000, 11, 320,
         0.05, -0.02},
        {"280 per minute, wave 0.03 s before the R apex, 500 per second, seed 13", 500, 13, 280, 0.03, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyntheticEcgOptions o = WithScaledFlutter(PlainRecording(c.seed), 2, 2.0, c.wave_before_r_s);
        o.atrial.flutter_rate_per_min = c.rate;
        o.sample_rate = c.sample_rate;
        o.t_delay_s = c.t_delay_s;
        const LinesCase lines{c.name, o, AllLeads(), {"-Трепетание предсердий"}, {kWide, "повреждение", "подъём"}};
        const ordered_json doc = AnswerWithLines(lines);
        EXPECT_NE(doc["commonRec"]["code"], "7");
        EXPECT_EQ(doc["decision"]["cito"], "false");
    }
}

// Flutter 2:1 at 280 to 320 per minute whose waves are 1.5 to 2.5 times the
// default (0.3 to 0.5 mV in II), the T waves up to 0.04 s earlier than
// drawn by default.  A flutter wave standing alone after the last complex
// was detected as a beat, early against the steady intervals and of another
// form than the complexes, while the complexes with the flutter limbs fused
// onto them measured 0.12 s or more: the beats were taken for a ventricular
// tachycardia with a capture, the flutter read from the waves was withheld,
// and the answer read an AV-junctional rhythm with
// "-Острое повреждение миокарда с подъёмом сегмента ST нижней обл." (the ST
// taken on the flutter wave), or the wide-QRS tachycardia, level 7, urgent.
// An early detection that ends the record's last interval has no beat after
// it to show the tachycardia keeping its own time: it is no capture, and
// the flutter reads with its narrow QRS.
TEST_F(NarrowFlutterAnswer, TallFlutterWaveAfterTheLastComplexIsNoCapture) {
    const TallFlutterCase cases[] = {
        {"320 per minute, waves 1.5 times the default, 0.19 s before the R apex, 250 per second", 250, 12, 320, 1.5,
         0.19, 0.0},
        {"320 per minute, waves twice the default, 0.21 s before the R apex, T 0.04 s earlier, 250 per second", 250,
         12, 320, 2.0, 0.21, -0.04},
        {"320 per minute, waves twice the default, 0.19 s before the R apex, 500 per second", 500, 11, 320, 2.0, 0.19,
         0.0},
        {"300 per minute, waves 2.5 times the default, 0.11 s before the R apex, T 0.04 s earlier, 250 per second",
         250, 12, 300, 2.5, 0.11, -0.04},
        {"280 per minute, waves 2.5 times the default, 0.23 s before the R apex, T 0.04 s earlier, 500 per second",
         500, 12, 280, 2.5, 0.23, -0.04},
    };
    for (const TallFlutterCase& c : cases) ExpectTallFlutterNarrow(c, 2);
}

// Flutter 2:1 at 260 per minute whose wave starts 0.21 to 0.23 s before the
// R apex, with a short QT (every T wave 0.08 s earlier than drawn by
// default).  The atrial-wave search measured the waves at 238 to 242 per
// minute, a little below the flutter band, and the rhythm read flutter 2:1;
// but the complexes with the flutter limbs fused onto them measured 0.16 s,
// the beats were marked a fast rhythm of wide complexes, and the QRS was
// raised to that width: 0.16 s with
// "-Неспецифическое нарушение внутрижелудочковой проводимости", for lead
// rows of 0.06 to 0.09 s.  A rhythm read as flutter keeps the duration of
// its lead rows.
TEST_F(NarrowFlutterAnswer, FlutterReadBelowTheBandKeepsItsNarrowQrs) {
    struct Case {
        const char* name;
        int sample_rate;
        double av_s;
    };
    const Case cases[] = {
        {"wave 0.21 s before the R apex, 500 per second", 500, 0.21},
        {"wave 0.23 s before the R apex, 1000 per second", 1000, 0.23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyntheticEcgOptions o = NarrowFlutter(260, c.av_s);
        o.sample_rate = c.sample_rate;
        o.t_delay_s = -0.08;
        ExpectNarrowFlutter(c.name, o);
    }
}

// Flutter conducted 3:1 at 280 and 300 per minute whose waves are twice or
// 2.5 times the default (0.4 to 0.5 mV in II, III and aVF, 0.3 to 0.375 mV
// in V1), the T waves 0.04 to 0.08 s earlier than drawn by default.  The two
// waves between the complexes reached the detection in the inferior leads,
// aVR, aVL and V1, and enough of those leads saw them to open cycles of
// their own, though I and V2 to V6, which saw every complex, showed nothing
// there: the beats ran faster than the complexes and the answer read
// "-Тахикардический ритм с широкими комплексами QRS (желудочковая
// тахикардия не исключена)", or, the waves measured as ST, an acute injury,
// level 7, urgent.  A complex that half the leads do not see, each of them
// seeing every complex, is a wave between the complexes: the rhythm reads
// flutter with its narrow QRS.
TEST_F(NarrowFlutterAnswer, TallFlutterWavesConductedThreeToOneAreNoBeats) {
    const TallFlutterCase cases[] = {
        {"280 per minute, waves 2.5 times the default, 0.23 s before the R apex, T 0.08 s earlier, 250 per second",
         250, 12, 280, 2.5, 0.23, -0.08},
        {"300 per minute, waves 2.5 times the default, 0.25 s before the R apex, T 0.08 s earlier, 500 per second",
         500, 12, 300, 2.5, 0.25, -0.08},
        {"300 per minute, waves twice the default, 0.21 s before the R apex, T 0.04 s earlier, 250 per second", 250,
         11, 300, 2.0, 0.21, -0.04},
        {"280 per minute, waves 2.5 times the default, 0.19 s before the R apex, T 0.08 s earlier, 500 per second",
         500, 12, 280, 2.5, 0.19, -0.08},
    };
    for (const TallFlutterCase& c : cases) ExpectTallFlutterNarrow(c, 3);
}

// Flutter 2:1 at 280 to 320 per minute whose waves are 2.5 times the
// default (0.5 mV in II), the T waves up to 0.08 s earlier than drawn by
// default.  In some of II, III, aVF and V1 the complex and the tall flutter
// limbs on either side of it measured as one complex of 0.18 to 0.28 s, so
// the span fused over the leads grew to 0.23 to 0.28 s, though most leads
// measured their own complexes 0.10 to 0.14 s wide.  Blanking those swollen
// complexes took one flutter wave a beat in the leads that show the waves
// best, so the atrial-wave search found none, and the stretch left between
// the fused spans (0.11 to 0.14 s, a little under a third of the RR
// interval) was too short for the sawtooth to be read there: the answer
// read "-Тахикардический ритм с широкими комплексами QRS (желудочковая
// тахикардия не исключена)", level 7, urgent.  Where the leads measure
// their own complexes narrower than the fused span by far, that stretch
// shows the sawtooth's slow fall after its fast limb at the span's edge:
// the rhythm reads flutter 2:1, not urgent.
TEST_F(NarrowFlutterAnswer, TallFlutterLimbsSwellingTheFusedSpanReadFlutter) {
    const TallFlutterCase cases[] = {
        {"280 per minute, wave 0.05 s before the R apex, 250 per second, seed 12", 250, 12, 280, 2.5, 0.05, 0.0},
        {"320 per minute, wave 0.05 s before the R apex, T 0.04 s earlier, 250 per second", 250, 11, 320, 2.5, 0.05,
         -0.04},
        {"320 per minute, wave 0.17 s before the R apex, T 0.08 s earlier, 250 per second", 250, 11, 320, 2.5, 0.17,
         -0.08},
        {"320 per minute, wave 0.19 s before the R apex, 250 per second, seed 12", 250, 12, 320, 2.5, 0.19, 0.0},
        {"300 per minute, wave 0.05 s before the R apex, 500 per second", 500, 11, 300, 2.5, 0.05, 0.0},
    };
    for (const TallFlutterCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SyntheticEcgOptions o = TallFlutterDraw(c, 2);
        const LinesCase lines{c.name,
                              o,
                              AllLeads(),
                              {"-Трепетание предсердий (правильная форма) с проведением 2:1"},
                              {kWide, "повреждение", "подъём", kUndetermined}};
        const ordered_json doc = AnswerWithLines(lines);
        EXPECT_NE(doc["commonRec"]["code"], "7");
        EXPECT_EQ(doc["decision"]["cito"], "false");
    }
}

// Flutter 2:1 at 290 per minute, waves two and a half times the default
// (0.5 mV in II), a wave starting 0.20 s before the R apex: the waves run
// into the narrow complex on both sides, the leads that show them best
// measure it 0.17 to 0.23 s and the beats' fused widths 0.18 to 0.26 s,
// while the other leads measure 0.06 to 0.09 s.  The sawtooth told between
// the complexes took a part of the waves in (30 to 43 samples, a block's
// width), so the leads were kept and the beats, marked a fast rhythm of
// wide complexes, raised the duration to 0.17 to 0.23 s: "-Тахикардический
// ритм с широкими комплексами QRS ..." at the ventricular or the flutter
// rate, urgent.  No P wave leads the complexes and most leads measure them
// narrow: the leads that took a wave's limb in stay out, the duration
// stays narrow, and no wide-QRS line or urgency is read off the waves.
TEST_F(NarrowFlutterAnswer, TallFlutterWavesRunningIntoTheComplexMakeNoWideQrsTachycardia) {
    const TallFlutterCase cases[] = {
        {"290 per minute, wave 0.20 s before the R apex, 250 per second, seed 102", 250, 102, 290, 2.5, 0.20, 0.0},
        {"290 per minute, wave 0.20 s before the R apex, 250 per second, seed 103", 250, 103, 290, 2.5, 0.20, 0.0},
        {"290 per minute, wave 0.20 s before the R apex, 500 per second, seed 18", 500, 18, 290, 2.5, 0.20, 0.0},
    };
    for (const TallFlutterCase& c : cases) {
        SCOPED_TRACE(c.name);
        const LinesCase lines{c.name, TallFlutterDraw(c, 2), AllLeads(), {}, {kWide, "проводимости", "ножки"}};
        const ordered_json doc = AnswerWithLines(lines);
        EXPECT_EQ(doc["decision"]["cito"], "false");
        EXPECT_LT(AnswerQrs(doc), 0.11);
    }
}

// The same flutter through a left bundle-branch block keeps its wide
// complexes, its QRS 0.12 s or more, and reads flutter with the block: no
// wide-QRS tachycardia, not urgent.
TEST_F(NarrowFlutterAnswer, FlutterThroughABundleBranchBlockReadsFlutterWithTheBlock) {
    for (const double av_s : {0.24, 0.26, 0.28}) {
        SCOPED_TRACE(av_s);
        SyntheticEcgOptions o = WithScaledFlutter(LeftBundleBranchBlock(11), 2, 1.0, av_s);
        const LinesCase lines{"flutter 2:1 at 300 per minute, left bundle-branch block",
                              o,
                              AllLeads(),
                              {"-Трепетание предсердий (правильная форма) с проведением 2:1",
                               "-Полная блокада левой ножки пучка Гиса"},
                              {kWide}};
        const ordered_json doc = AnswerWithLines(lines);
        EXPECT_NE(doc["commonRec"]["code"], "7");
        EXPECT_EQ(doc["decision"]["cito"], "false");
        EXPECT_GE(AnswerQrs(doc), 0.12);
    }
}

// Flutter 2:1 whose beats stand one interval apart (their R apices 0.400 s
// at 300 per minute, 0.414 s at 290), the wave starting 0.13 to 0.25 s
// before the R apex.  The QRS onsets fused over the leads take the flutter
// wave before the complex in some beats and the upstroke in others, so the
// onset intervals jitter by up to a tenth of the interval: the heart rate
// was read as a range of rates no two beats make ("138-150-165",
// "135-146-156", "143-146-147").  The main peaks of the leads repeat one
// interval, so the flutter has one rate.  A flutter conducted at a varying
// ratio keeps its range.
TEST_F(NarrowFlutterAnswer, RegularFlutterHasOneRate) {
    struct Case {
        const char* name;
        int sample_rate;
        uint32_t seed;
        double rate, wave_scale, av_s;
        const char* heart_rate;
    };
    const Case cases[] = {
        {"300 per minute, wave 0.25 s before the R apex", 250, 11, 300, 1.0, 0.25, "150"},
        {"300 per minute, half height, wave 0.16 s before the R apex", 250, 11, 300, 0.5, 0.16, "150"},
        {"300 per minute, half height, 0.25 s, 500 per second", 500, 12, 300, 0.5, 0.25, "150"},
        {"290 per minute, wave 0.25 s before the R apex, 500 per second", 500, 12, 290, 1.0, 0.25, "146"},
        {"290 per minute, wave 0.13 s before the R apex", 250, 11, 290, 1.0, 0.13, "146"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyntheticEcgOptions o = WithScaledFlutter(PlainRecording(c.seed), 2, c.wave_scale, c.av_s);
        o.atrial.flutter_rate_per_min = c.rate;
        o.sample_rate = c.sample_rate;
        const std::string line = "-Трепетание предсердий (правильная форма) с проведением 2:1";
        const LinesCase lines{c.name, o, AllLeads(), {line}, {kWide, "Фибрилляция"}};
        const ordered_json doc = AnswerWithLines(lines);
        EXPECT_EQ(doc["mainParameters"]["heartRate"]["value"], std::string(c.heart_rate));
        EXPECT_EQ(doc["decision"]["cito"], "false");
    }

    SyntheticEcgOptions varying = NarrowFlutter(290, 0.12);
    varying.atrial.conduction = {2, 4, 3, 2, 4};
    const ordered_json doc = AnswerWithLines(
        {"290 per minute at 2, 4, 3, 2, 4:1", varying, AllLeads(), {"-Трепетание предсердий"}, {}});
    EXPECT_EQ(NumbersOf(doc["mainParameters"]["heartRate"]["value"].get<std::string>(), '-').size(), 3u);
}

// Flutter 2:1 at 260 to 300 per minute whose wave starts 0.05 s after the R
// apex (at the QRS end), with a short QT: every T wave 0.08 s earlier than
// drawn by default.  The wave rising from each complex then rides on the T
// wave, whose fall made its right side about half as tall again as the
// typical one (50 units for 32 in III), so only one wave of each interval
// was graded, no run of waves was found in the inferior leads and the
// flutter was accepted in aVL alone.  The answer read
// "-Острое повреждение миокарда с подъёмом сегмента ST нижней обл.",
// level 7, urgent, the rhythm undetermined (or sinus), the ST of the
// inferior leads taken on the flutter wave (3.3 to 4.8 mm, none drawn).
// The same flutter with the T 0.04 s earlier reads flutter.
TEST_F(NarrowFlutterAnswer, FlutterWaveOnAnEarlyTWaveReadsFlutterNotAnInjury) {
    struct Case {
        int sample_rate;
        double rate;
        uint32_t seed;
    };
    std::vector<Case> cases;
    for (const int sample_rate : {250, 500, 1000})
        for (const double rate : {260.0, 280.0, 300.0})
            for (const uint32_t seed : {31u, 32u}) cases.push_back({sample_rate, rate, seed});
    for (const Case& c : cases) {
        const std::string name = std::to_string(static_cast<int>(c.rate)) + " per minute, " +
                                 std::to_string(c.sample_rate) + " per second, seed " + std::to_string(c.seed);
        SCOPED_TRACE(name);
        SyntheticEcgOptions o = WithScaledFlutter(PlainRecording(c.seed), 2, 1.0, 60.0 / c.rate - 0.05);
        o.atrial.flutter_rate_per_min = c.rate;
        o.sample_rate = c.sample_rate;
        o.t_delay_s = -0.08;
        const LinesCase lines{name.c_str(),
                              o,
                              AllLeads(),
                              {"-Трепетание предсердий (правильная форма) с проведением 2:1"},
                              {"повреждение", "подъём", kWide, "Синусов", kUndetermined}};
        const ordered_json doc = AnswerWithLines(lines);
        EXPECT_NE(doc["commonRec"]["code"], "7");
        EXPECT_EQ(doc["decision"]["cito"], "false");
        EXPECT_EQ(doc["mainParameters"]["heartRate"]["value"], std::to_string(static_cast<int>(c.rate / 2)));
    }
}

// A sinus tachycardia at 130 per minute with the same early T waves keeps its
// reading: its P and T waves follow one another at alternating intervals, so
// the T wave after each complex is no wave of a march.
TEST_F(NarrowFlutterAnswer, SinusTachycardiaWithAnEarlyTWaveStaysSinus) {
    for (const int sample_rate : {250, 500, 1000}) {
        SCOPED_TRACE(sample_rate);
        SyntheticEcgOptions o = PlainRecording(31);
        o.atrial.rhythm = AtrialRhythm::kSinus;
        o.heart_rate_bpm = 130;
        o.sample_rate = sample_rate;
        o.t_delay_s = -0.08;
        const LinesCase lines{"sinus tachycardia at 130 per minute, T waves 0.08 s earlier",
                              o,
                              AllLeads(),
                              {"-Синусовый ритм с ЧСС 130 уд/мин.", "-Синусовая тахикардия"},
                              {"Трепетание", "повреждение", "подъём"}};
        const ordered_json doc = AnswerWithLines(lines);
        EXPECT_EQ(doc["decision"]["cito"], "false");
    }
}

// Flutter 2:1 at 260 per minute whose waves are twice the default (0.4 mV in
// II), 500 samples per second.  The atrial-wave search measured the waves
// between the complexes at a flutter rate (259 and 288 per minute, two to a
// beat), but the P-wave search found no cycle whose P energy it could count
// and refused the recording: "Мало нормальных комплексов, ЭКГ не подлежит
// анализу", level 0.  A flutter leaves no P wave to search: the recording
// reads flutter, not urgent.
TEST_F(NarrowFlutterAnswer, LargeFlutterWavesLeaveNoPWaveToSearch) {
    for (const uint32_t seed : {11u, 12u}) {
        SCOPED_TRACE(seed);
        SyntheticEcgOptions o = WithScaledFlutter(PlainRecording(seed), 2, 2.0, 0.26);
        o.atrial.flutter_rate_per_min = 260;
        o.sample_rate = 500;
        const LinesCase lines{"flutter 2:1 at 260 per minute, waves twice the default",
                              o,
                              AllLeads(),
                              {"-Трепетание предсердий (правильная форма)"},
                              {kWide, "повреждение", "подъём", "Синусов", kUndetermined, kUnreadable}};
        const ordered_json doc = AnswerWithLines(lines);
        EXPECT_NE(doc["commonRec"]["code"], "0");
        EXPECT_NE(doc["commonRec"]["code"], "7");
        EXPECT_EQ(doc["decision"]["cito"], "false");
        EXPECT_EQ(doc["mainParameters"]["heartRate"]["value"], "130");
    }
}

// Flutter 2:1 at 260 to 270 per minute whose waves are twice the default
// (0.4 mV in II), a wave starting 0.20 or 0.24 s before the R apex.  Between
// the T end and the QRS onset little is left but the limb of the wave that
// runs into the complex: the isoline drawn over that stretch tilted 36 to 45
// degrees in II in beat after beat, beyond the line-fit limit even doubled,
// so hardly a cycle of II was delineated and the recording was refused:
// "Мало нормальных комплексов в отведении II", level 0.  The baseline under
// the limb hardly drifts from one complex to the next: the recording reads
// flutter 2:1 at half the flutter rate, not urgent.
TEST_F(NarrowFlutterAnswer, LargeFlutterLimbBeforeTheComplexLeavesLeadIIReadable) {
    struct Case {
        TallFlutterCase draw;
        const char* heart_rate;
    };
    const Case cases[] = {
        {{"260 per minute, 0.20 s before the R apex, seed 61", 250, 61, 260, 2.0, 0.20, 0.0}, "130"},
        {{"260 per minute, 0.24 s before the R apex, seed 63", 250, 63, 260, 2.0, 0.24, 0.0}, "130"},
        {{"265 per minute, 0.20 s before the R apex, seed 63", 250, 63, 265, 2.0, 0.20, 0.0}, "133"},
        {{"270 per minute, 0.20 s before the R apex, 500 per second", 500, 61, 270, 2.0, 0.20, 0.0}, "135"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draw.name);
        const LinesCase lines{c.draw.name,
                              TallFlutterDraw(c.draw, 2),
                              AllLeads(),
                              {"-Трепетание предсердий (правильная форма) с проведением 2:1"},
                              {kWide, "повреждение", "подъём", "Синусов", kUndetermined, kUnreadable}};
        const ordered_json doc = AnswerWithLines(lines);
        EXPECT_NE(doc["commonRec"]["code"], "0");
        EXPECT_NE(doc["commonRec"]["code"], "7");
        EXPECT_EQ(doc["decision"]["cito"], "false");
        EXPECT_EQ(doc["mainParameters"]["heartRate"]["value"], std::string(c.heart_rate));
    }
}

// Flutter 2:1 at 260 to 290 per minute whose waves are 2.5 times the
// default (0.5 mV in II), a wave starting 0.16 or 0.20 s before the R apex.
// Delineated over the flutter limb, a cycle's QRS onset had walked down
// the limb to the T end before it, and V1 (where the waves are tallest)
// measured the wave into its complex: an R of 7 mm and an S of 2.7 mm
// against an rS of 3 and 6.5 mm, and "-Гипертрофия правого желудочка" was
// read.  The complex is measured from its own onset: flutter, no
// hypertrophy, nothing urgent.
TEST_F(NarrowFlutterAnswer, LargeFlutterWaveMakesNoTallRInV1) {
    const TallFlutterCase cases[] = {
        {"260 per minute, 0.20 s before the R apex, seed 61", 250, 61, 260, 2.5, 0.20, 0.0},
        {"270 per minute, 0.16 s before the R apex, seed 64", 250, 64, 270, 2.5, 0.16, 0.0},
        {"290 per minute, 0.16 s before the R apex, seed 63", 250, 63, 290, 2.5, 0.16, 0.0},
    };
    for (const TallFlutterCase& c : cases) {
        SCOPED_TRACE(c.name);
        const LinesCase lines{c.name,
                              TallFlutterDraw(c, 2),
                              AllLeads(),
                              {"-Трепетание предсердий"},
                              {"Гипертрофия", kWide, "повреждение", "подъём", kUndetermined, kUnreadable}};
        const ordered_json doc = AnswerWithLines(lines);
        EXPECT_NE(doc["commonRec"]["code"], "0");
        EXPECT_EQ(doc["decision"]["cito"], "false");
    }
}

// Flutter 2:1 at 280 and 300 per minute whose wave starts 0.05 to 0.07 s
// after the R apex, with a short QT (every T wave 0.10 s earlier than
// drawn by default): the wave rides on the T wave, the atrial-wave search
// measures the waves at twice the heart rate, and the P search takes the
// conducted wave for a P wave.  The rhythm read sinus beside a flutter in
// question, or none, and the ST of the inferior or lateral leads was taken
// on the flutter wave: "-Острое повреждение миокарда с подъёмом сегмента
// ST ...", level 7, urgent, or an ST elevation or depression of its own,
// none drawn.  Where the flutter waves are found, as a flutter or as one in
// question, no ST change is read off them.
TEST_F(NarrowFlutterAnswer, FlutterWaveOnAnEarlierTWaveMakesNoStChange) {
    struct Case {
        int sample_rate;
        double rate, wave_after_r_s;
    };
    const Case cases[] = {
        {250, 300, 0.07}, {500, 300, 0.05}, {500, 300, 0.07}, {1000, 280, 0.05}, {1000, 280, 0.07}, {1000, 300, 0.05},
    };
    for (const Case& c : cases) {
        const std::string name = std::to_string(static_cast<int>(c.rate)) + " per minute, " +
                                 std::to_string(c.sample_rate) + " per second, wave " +
                                 std::to_string(c.wave_after_r_s) + " s after the R apex";
        SCOPED_TRACE(name);
        SyntheticEcgOptions o = WithScaledFlutter(PlainRecording(41), 2, 1.0, 60.0 / c.rate - c.wave_after_r_s);
        o.atrial.flutter_rate_per_min = c.rate;
        o.sample_rate = c.sample_rate;
        o.t_delay_s = -0.10;
        const LinesCase lines{name.c_str(),
                              o,
                              AllLeads(),
                              {"-Трепетание предсердий"},
                              {"повреждение", "подъём", "Подъём", "Депрессия сегмента ST", "Реципрокные", kWide}};
        const ordered_json doc = AnswerWithLines(lines);
        EXPECT_NE(doc["commonRec"]["code"], "7");
        EXPECT_NE(doc["commonRec"]["code"], "6");
        EXPECT_EQ(doc["decision"]["cito"], "false");
    }
}

// Flutter whose waves the atrial-wave search measured at twice or three
// times a strictly regular heart rate, the conducted wave standing before
// each QRS where a P wave would: the P search took that wave for a P wave
// and its sum of P heights set the flutter waves aside.  The answer read a
// sinus rhythm (or none) with "-Острое повреждение миокарда с подъёмом
// сегмента ST ...", level 7, urgent, the ST taken on a flutter wave; with
// waves twice the default at 3:1, the wide-QRS tachycardia.  Where the waves
// were too low for a flutter by their sum alone (20 to 25 units with a
// T wave 0.10 s earlier than drawn by default), the sinus line stood beside a
// flutter in question.  Waves at a whole multiple of a steady heart rate make
// the flutter.
TEST_F(NarrowFlutterAnswer, FlutterWavesAtAWholeMultipleOfTheHeartRateReadFlutter) {
    struct Case {
        const char* name;
        int sample_rate, ratio;
        uint32_t seed;
        double rate, wave_scale, av_s, t_delay_s;
        const char* heart_rate;
    };
    const Case cases[] = {
        {"280 per minute 2:1, wave 0.04 s after the R apex, T 0.04 s earlier, seed 12", 500, 2, 12, 280, 1.0,
         60.0 / 280 - 0.04, -0.04, "140"},
        {"280 per minute 2:1, wave 0.04 s after the R apex, T 0.04 s earlier, seed 21", 500, 2, 21, 280, 1.0,
         60.0 / 280 - 0.04, -0.04, "140"},
        {"280 per minute 2:1, wave 0.04 s after the R apex, T 0.04 s earlier, seed 31", 500, 2, 31, 280, 1.0,
         60.0 / 280 - 0.04, -0.04, "140"},
        {"260 per minute 2:1, waves twice the default, 0.16 s before the R apex, 250 per second", 250, 2, 12, 260,
         2.0, 0.16, 0.0, "130"},
        {"300 per minute 3:1, waves twice the default, 0.24 s before the R apex", 500, 3, 12, 300, 2.0, 0.24, 0.0,
         "100"},
        {"260 per minute 2:1, wave 0.07 s after the R apex, T 0.10 s earlier, 500 per second", 500, 2, 41, 260, 1.0,
         60.0 / 260 - 0.07, -0.10, "130"},
        {"280 per minute 2:1, wave 0.07 s after the R apex, T 0.10 s earlier, 250 per second", 250, 2, 41, 280, 1.0,
         60.0 / 280 - 0.07, -0.10, "140"},
        {"280 per minute 2:1, wave 0.07 s after the R apex, T 0.10 s earlier, 500 per second", 500, 2, 41, 280, 1.0,
         60.0 / 280 - 0.07, -0.10, "140"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyntheticEcgOptions o = WithScaledFlutter(PlainRecording(c.seed), c.ratio, c.wave_scale, c.av_s);
        o.atrial.flutter_rate_per_min = c.rate;
        o.sample_rate = c.sample_rate;
        o.t_delay_s = c.t_delay_s;
        const std::string line =
            "-Трепетание предсердий (правильная форма) с проведением " + std::to_string(c.ratio) + ":1";
        const LinesCase lines{c.name,
                              o,
                              AllLeads(),
                              {line},
                              {"повреждение", "подъём", "Подъём", kWide, "Синусов", kUndetermined}};
        const ordered_json doc = AnswerWithLines(lines);
        EXPECT_NE(doc["commonRec"]["code"], "7");
        EXPECT_EQ(doc["decision"]["cito"], "false");
        EXPECT_EQ(doc["mainParameters"]["heartRate"]["value"], std::string(c.heart_rate));
    }
}

// Flutter conducted 3:1 at 300 per minute (the ventricles at 100) whose
// waves are 2.5 times the default (0.5 mV in II, III and aVF), a wave
// starting 0.17 to 0.23 s before the R apex, so that a wave's fast limb
// runs into the complex's upstroke or rises from its end.  The leads where
// the waves are tallest measured their complexes with the limbs fused on
// (0.13 to 0.24 s), and the atrial-wave search, blanking those swollen
// complexes, found the waves in aVL alone or in no lead: the answer read
// "-Тахикардический ритм с широкими комплексами QRS (желудочковая
// тахикардия не исключена)", level 7, urgent, or, a flutter wave taken for
// a P wave, a sinus rhythm.  The stretch between the complexes, averaged
// over the strictly regular beats, falls slowly and rises fast in II, III
// and aVF, and the beats stand at a third of the flutter rate: the rhythm
// reads flutter 3:1, not urgent.
TEST_F(NarrowFlutterAnswer, TallFlutterWavesRunningIntoTheComplexesThreeToOneReadFlutter) {
    struct Case {
        const char* name;
        int sample_rate;
        uint32_t seed;
        double av_s;
    };
    const Case cases[] = {
        {"wave 0.17 s before the R apex, 250 per second, seed 33", 250, 33, 0.17},
        {"wave 0.20 s before the R apex, 250 per second, seed 34", 250, 34, 0.20},
        {"wave 0.20 s before the R apex, 500 per second, seed 33", 500, 33, 0.20},
        {"wave 0.23 s before the R apex, 250 per second, seed 34", 250, 34, 0.23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyntheticEcgOptions o = WithScaledFlutter(PlainRecording(c.seed), 3, 2.5, c.av_s);
        o.sample_rate = c.sample_rate;
        const LinesCase lines{c.name,
                              o,
                              AllLeads(),
                              {"-Трепетание предсердий", "с проведением 3:1"},
                              {kWide, "Синусов", "повреждение", "подъём", kUndetermined}};
        const ordered_json doc = AnswerWithLines(lines);
        EXPECT_NE(doc["commonRec"]["code"], "7");
        EXPECT_EQ(doc["decision"]["cito"], "false");
    }
}

// Flutter conducted 3:1 at 280 to 300 per minute whose waves are twice or
// 2.5 times the default (0.4 to 0.5 mV in II, III and aVF).  A wave's fast
// limb running into the upstroke or rising from the end of the complex was
// measured as part of it in the leads where the waves are tallest (0.12 to
// 0.24 s in III, aVF and V1, the limb often a second R wave, where I and V4
// to V6 measured 0.06 to 0.08 s), and the longest of them gave the duration:
// 0.16 to 0.24 s with "-Неспецифическое нарушение внутрижелудочковой
// проводимости".  The leads the waves hardly reach give the duration: the
// flutter reads 3:1 with its narrow QRS.  The same flutter through a left
// bundle-branch block keeps its wide QRS and the block.
TEST_F(NarrowFlutterAnswer, TallFlutterLimbsThreeToOneAreNoPartOfTheQrs) {
    const TallFlutterCase cases[] = {
        {"280 per minute, waves twice the default, 0.14 s before the R apex, 250 per second", 250, 51, 280, 2.0,
         0.14, 0.0},
        {"290 per minute, waves twice the default, 0.18 s before the R apex, 500 per second", 500, 51, 290, 2.0,
         0.18, 0.0},
        {"300 per minute, waves 2.5 times the default, 0.18 s before the R apex, 1000 per second", 1000, 51, 300, 2.5,
         0.18, 0.0},
        {"280 per minute, waves twice the default, 0.18 s before the R apex, T 0.06 s earlier, 1000 per second", 1000,
         52, 280, 2.0, 0.18, -0.06},
    };
    for (const TallFlutterCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SyntheticEcgOptions o = TallFlutterDraw(c, 3);
        const LinesCase lines{c.name,
                              o,
                              AllLeads(),
                              {"-Трепетание предсердий (правильная форма) с проведением 3:1"},
                              {kWide, "проводимости", "ножки", "повреждение", "подъём", kUndetermined}};
        const ordered_json doc = AnswerWithLines(lines);
        EXPECT_EQ(doc["decision"]["cito"], "false");
        EXPECT_LT(AnswerQrs(doc), 0.11);
    }

    SyntheticEcgOptions block = WithScaledFlutter(LeftBundleBranchBlock(11), 3, 2.0, 0.18);
    const LinesCase lines{"flutter 3:1 at 300 per minute, waves twice the default, left bundle-branch block",
                          block,
                          AllLeads(),
                          {"-Трепетание предсердий", "-Полная блокада левой ножки пучка Гиса"},
                          {kWide}};
    const ordered_json doc = AnswerWithLines(lines);
    EXPECT_EQ(doc["decision"]["cito"], "false");
    EXPECT_GE(AnswerQrs(doc), 0.12);
}

// Flutter conducted 3:1 at 280 and 290 per minute whose waves are twice or
// 2.5 times the default, where a flutter wave or two of the whole recording
// reached the detection in II, III, aVF or V1 and opened a cycle of its own
// that I, aVL and V2 to V6 did not see.  So few waves were kept as beats:
// the answer read an irregular flutter with "-Желудочковая экстрасистолия
// (интерполированные)" and a range of rates to 150 per minute, or, the
// waves fused into the complexes, the wide-QRS tachycardia, urgent.  A
// cycle that half the leads seeing every complex do not see is a wave, be it
// only one: the flutter reads 3:1 at one rate.
TEST_F(NarrowFlutterAnswer, LoneTallFlutterWaveThreeToOneIsNoBeat) {
    const TallFlutterCase cases[] = {
        {"280 per minute, waves twice the default, 0.10 s before the R apex, 250 per second", 250, 51, 280, 2.0, 0.10,
         0.0},
        {"290 per minute, waves twice the default, 0.10 s before the R apex, 1000 per second", 1000, 51, 290, 2.0,
         0.10, 0.0},
        {"280 per minute, waves 2.5 times the default, 0.14 s before the R apex, 500 per second", 500, 51, 280, 2.5,
         0.14, 0.0},
        {"280 per minute, waves 2.5 times the default, 0.26 s before the R apex, T 0.06 s earlier, 250 per second",
         250, 51, 280, 2.5, 0.26, -0.06},
    };
    for (const TallFlutterCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SyntheticEcgOptions o = TallFlutterDraw(c, 3);
        const LinesCase lines{c.name,
                              o,
                              AllLeads(),
                              {"-Трепетание предсердий (правильная форма) с проведением 3:1"},
                              {kWide, "экстрасистолия", "повреждение", "подъём", kUndetermined}};
        const ordered_json doc = AnswerWithLines(lines);
        EXPECT_NE(doc["commonRec"]["code"], "7");
        EXPECT_EQ(doc["decision"]["cito"], "false");
        EXPECT_EQ(NumbersOf(doc["mainParameters"]["heartRate"]["value"].get<std::string>(), '-').size(), 1u);
    }
}

// Flutter conducted 3:1 at 280 and 290 per minute whose waves are 2.5 and 3
// times the default (0.5 to 0.6 mV in II), a wave starting 0.14 to 0.18 s
// before the R apex.  The waves run into the complex on both sides in most
// leads (II, III, aVF, aVR, aVL, V1, V2: 0.12 to 0.29 s for a drawn QRS of
// about 95 ms), so neither the longest lead nor a median over the leads
// told the complex, and the duration read 0.18 to 0.20 s with the wide-QRS
// tachycardia line, urgent.  The averaged cycle less its copy one flutter
// interval earlier leaves the complex alone: told narrow so, the leads that
// measure longer than it took the waves in.
TEST_F(NarrowFlutterAnswer, SawtoothOnBothSidesOfTheComplexMakesNoWideQrs) {
    const TallFlutterCase cases[] = {
        {"280 per minute, waves 3 times the default, 0.14 s before the R apex", 250, 54, 280, 3.0, 0.14, 0.0},
        {"280 per minute, waves 3 times the default, 0.18 s before the R apex", 250, 52, 280, 3.0, 0.18, 0.0},
        {"290 per minute, waves 3 times the default, 0.14 s before the R apex", 250, 52, 290, 3.0, 0.14, 0.0},
        {"290 per minute, waves 2.5 times the default, 0.14 s before the R apex", 250, 53, 290, 2.5, 0.14, 0.0},
    };
    for (const TallFlutterCase& c : cases) {
        SCOPED_TRACE(c.name);
        SyntheticEcgOptions o = WithScaledFlutter(PlainRecording(c.seed), 3, c.wave_scale, c.av_s);
        o.atrial.flutter_rate_per_min = c.rate;
        o.sample_rate = c.sample_rate;
        const LinesCase lines{c.name, o, AllLeads(), {}, {kWide, "проводимости", "ножки", "повреждение", "подъём"}};
        const ordered_json doc = AnswerWithLines(lines);
        EXPECT_NE(doc["commonRec"]["code"], "7");
        EXPECT_EQ(doc["decision"]["cito"], "false");
        EXPECT_LT(AnswerQrs(doc), 0.11);
    }
}

// Flutter conducted 2:1 or 3:1 at 250 and 300 per minute, the waves the
// default or twice it, a wave starting 0.12 to 0.26 s before the R apex:
// the level just after the QRS end stood on a flutter wave and the isoline
// at the QRS onset on another phase of one, and the ST deviation read 2.6
// to 5 mm in II, III or aVF (-4.7 mm in III at 3:1), none drawn.  Measured
// against the flutter baseline, the level one flutter interval before the
// segment, no lead's ST deviation reaches 1 mm and no ST line is read.
TEST_F(NarrowFlutterAnswer, FlutterWavesAreNoStDeviation) {
    struct Case {
        TallFlutterCase draw;
        int ratio;
    };
    const Case cases[] = {
        {{"2:1 at 300 per minute, 0.20 s before the R apex, 250 per second", 250, 11, 300, 1.0, 0.20, 0.0}, 2},
        {{"2:1 at 250 per minute, waves twice the default, 0.26 s before the R apex, 250 per second", 250, 11, 250,
          2.0, 0.26, 0.0},
         2},
        {{"3:1 at 300 per minute, 0.20 s before the R apex, 250 per second", 250, 12, 300, 1.0, 0.20, 0.0}, 3},
        {{"3:1 at 300 per minute, waves twice the default, 0.12 s before the R apex, 1000 per second", 1000, 11, 300,
          2.0, 0.12, 0.0},
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draw.name);
        const LinesCase lines{c.draw.name,
                              TallFlutterDraw(c.draw, c.ratio),
                              AllLeads(),
                              {"-Трепетание предсердий"},
                              {"повреждение", "подъём", "Подъём", "Депрессия сегмента ST", "Реципрокные"}};
        const ordered_json doc = AnswerWithLines(lines);
        EXPECT_EQ(doc["decision"]["cito"], "false");
        for (const double st : StDeviations(doc)) EXPECT_LT(std::abs(st), 1.0) << doc["parametersTable"]["st"];
    }
}

// A sinus tachycardia at 130 per minute with an acute injury, no flutter
// read: the stretch before its complexes can repeat itself one flutter
// interval earlier closely enough to pass for a sawtooth, and the level one
// interval before the segment then lies on the P wave or the T wave before,
// against which the raised segment vanished (the urgent reading lost, even
// without noise).  The ST is read against the flutter baseline only where a
// flutter is read.
TEST_F(NarrowFlutterAnswer, SinusTachycardiaKeepsItsInjuryAgainstTheIsoline) {
    struct Case {
        const char* name;
        int sample_rate;
        bool inferior;  // else anterior
        const char* line;
    };
    const Case cases[] = {
        {"inferior, 250 per second", 250, true, "-Острое повреждение миокарда с подъёмом сегмента ST  нижней обл."},
        {"anterior, 1000 per second", 1000, false, "-Острое повреждение миокарда с подъёмом сегмента ST  обширн. передн."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SyntheticEcgOptions o = PlainRecording(41);
        o.sample_rate = c.sample_rate;
        o.heart_rate_bpm = 130;
        if (c.inferior)
            o.lead_ii.st = 0.15;
        else
            for (int k = 1; k <= 3; ++k) o.chest[static_cast<std::size_t>(k)].st = 0.25;
        const ordered_json doc = AnswerWithLines({c.name, o, AllLeads(), {c.line}, {"-Трепетание предсердий"}});
        EXPECT_EQ(doc["decision"]["cito"], "true");
    }
}

// Flutter conducted 3:1 at 280 per minute whose waves are 2.5 times the
// default (0.5 mV in II), a wave starting 0.20 s before the R apex, so that
// the next wave rises inside the complex.  The first pass over the beats
// took some tall waves for beats: its mean interval gave 106 per minute for
// beats at 93, and the atrial rate of 279 per minute against it was no
// whole ratio, so the flutter was named without "с проведением 3:1" and
// the heart rate read 106.  A regular flutter at a steady ratio whose early
// mean interval lies outside the beats' own takes the beats' rate.
TEST_F(NarrowFlutterAnswer, ThreeToOneFlutterWithWavesInsideTheComplexIsNamedWithItsRatio) {
    const TallFlutterCase cases[] = {
        {"280 per minute, waves 2.5 times the default, 0.20 s before the R apex, 250 per second, seed 11", 250, 11,
         280, 2.5, 0.20, 0.0},
        {"280 per minute, waves 2.5 times the default, 0.20 s before the R apex, 500 per second, seed 12", 500, 12,
         280, 2.5, 0.20, 0.0},
    };
    for (const TallFlutterCase& c : cases) {
        SCOPED_TRACE(c.name);
        const LinesCase lines{c.name,
                              TallFlutterDraw(c, 3),
                              AllLeads(),
                              {"-Трепетание предсердий (правильная форма) с проведением 3:1"},
                              {kWide, "повреждение", "подъём", kUndetermined}};
        const ordered_json doc = AnswerWithLines(lines);
        EXPECT_EQ(doc["decision"]["cito"], "false");
        for (const long rate : NumbersOf(doc["mainParameters"]["heartRate"]["value"].get<std::string>(), '-'))
            EXPECT_NEAR(rate, 93, 1);
    }
}

// Flutter conducted 3:1 at 290 per minute whose waves are 2.5 or 3 times
// the default (0.5 to 0.6 mV in II), a wave starting 0.20 s before the R
// apex.  Tall waves between the complexes were detected as beats, two in
// some stretches, so the beats no longer repeated one interval: the answer
// read "-Ритм не определён" with ventricular extrasystoles (a bigeminy) and
// the flutter wave after the complex taken for a raised ST segment,
// "-Острое повреждение миокарда с подъёмом сегмента ST нижней обл.", level 7,
// urgent.  The complexes placed on their own form in II, III and aVF repeat
// one interval, the parts split by the waves joining back into it, and the
// sawtooth stands between them: the rhythm reads flutter and its ST is read
// against the flutter baseline.
TEST_F(NarrowFlutterAnswer, TallThreeToOneFlutterWavesTakenForBeatsReadFlutterNoInjury) {
    const TallFlutterCase cases[] = {
        {"waves 2.5 times the default, 250 per second, seed 18", 250, 18, 290, 2.5, 0.20, 0.0},
        {"waves 2.5 times the default, 250 per second, seed 102", 250, 102, 290, 2.5, 0.20, 0.0},
        {"waves 3 times the default, 250 per second, seed 25", 250, 25, 290, 3.0, 0.20, 0.0},
        {"waves 3 times the default, 250 per second, seed 101", 250, 101, 290, 3.0, 0.20, 0.0},
    };
    for (const TallFlutterCase& c : cases) {
        SCOPED_TRACE(c.name);
        const LinesCase lines{c.name,
                              TallFlutterDraw(c, 3),
                              AllLeads(),
                              {"-Трепетание предсердий (правильная форма)"},
                              {"повреждение", "подъём", "Подъём", kUndetermined}};
        const ordered_json doc = AnswerWithLines(lines);
        EXPECT_NE(doc["commonRec"]["code"], "7");
        EXPECT_EQ(doc["decision"]["cito"], "false");
    }
}

// Flutter 2:1 at 260 per minute whose waves are 2.5 or 3 times the default
// (0.5 to 0.6 mV in II), 250 samples per second.  The atrial-wave search
// found no waves among them, so nothing marked the flutter before the
// rhythm was read: the isoline over the limb before the QRS failed the
// line fit in most cycles of II ("Мало нормальных комплексов в отведении
// II"), the P-wave search found no cycle to count ("Мало нормальных
// комплексов, ЭКГ не подлежит анализу"), a lead's averaged cycle came out
// flat ("Трудно разобраться с отв.AVF"), all level 0, or a wave on one
// lead's main peak made an early beat of another form, a capture, and the
// answer read the wide-QRS tachycardia, urgent.  The stretch between the
// complexes shows the sawtooth in II, III and aVF: flutter 2:1 at 130 per
// minute, nothing urgent.
TEST_F(NarrowFlutterAnswer, TallTwoToOneFlutterWavesTheAtrialSearchMissesReadFlutter) {
    const TallFlutterCase cases[] = {
        {"waves 2.5 times the default, 0.24 s before the R apex, seed 18", 250, 18, 260, 2.5, 0.24, 0.0},
        {"waves 3 times the default, 0.24 s before the R apex, seed 25", 250, 25, 260, 3.0, 0.24, 0.0},
        {"waves 3 times the default, 0.20 s before the R apex, seed 102", 250, 102, 260, 3.0, 0.20, 0.0},
        {"waves 2.5 times the default, 0.28 s before the R apex, seed 102", 250, 102, 260, 2.5, 0.28, 0.0},
    };
    for (const TallFlutterCase& c : cases) {
        SCOPED_TRACE(c.name);
        const LinesCase lines{c.name,
                              TallFlutterDraw(c, 2),
                              AllLeads(),
                              {"-Трепетание предсердий (правильная форма) с проведением 2:1", "с ЧСС 130 уд/мин."},
                              {kWide, "повреждение", "подъём", "кстрасистол", kUndetermined, kUnreadable}};
        const ordered_json doc = AnswerWithLines(lines);
        EXPECT_NE(doc["commonRec"]["code"], "0");
        EXPECT_NE(doc["commonRec"]["code"], "7");
        EXPECT_EQ(doc["decision"]["cito"], "false");
    }
}

// Tall flutter waves (twice to three times the default) after the record's
// last complex, where the next complex would stand, one or two of them
// detected as beats, the complex after them cut by the record's end: at 2:1
// (260 per minute) the beat half an RR early read
// "-Желудочковая экстрасистолия (ранние)" and the flutter irregular, or its
// interval gave a highest rate of 268 per minute ("с ЧСС 129 - 134 - 268
// уд/мин."); at 3:1 (290 per minute) so too, 405 per minute.  The beats
// before them repeat one interval and the sawtooth stands between the
// complexes: regular flutter at its ratio, one rate, no extrasystole.
TEST_F(NarrowFlutterAnswer, TallFlutterWavesAfterTheLastComplexAreNoExtrasystoles) {
    struct Case {
        TallFlutterCase draw;
        int ratio;
        const char* line;
        int lowest_rate, highest_rate;
    };
    const Case cases[] = {
        {{"2:1, waves twice the default, 0.24 s before the R apex, seed 18", 250, 18, 260, 2.0, 0.24, 0.0},
         2, "-Трепетание предсердий (правильная форма) с проведением 2:1", 128, 132},
        {{"2:1, waves 3 times the default, 0.20 s before the R apex, seed 18", 250, 18, 260, 3.0, 0.20, 0.0},
         2, "-Трепетание предсердий (правильная форма) с проведением 2:1", 128, 132},
        {{"3:1, waves twice the default, 0.28 s before the R apex, seed 101", 250, 101, 290, 2.0, 0.28, 0.0},
         3, "-Трепетание предсердий (правильная форма) с проведением 3:1", 94, 100},
        {{"3:1, waves 2.5 times the default, 0.28 s before the R apex, seed 25", 250, 25, 290, 2.5, 0.28, 0.0},
         3, "-Трепетание предсердий (правильная форма) с проведением 3:1", 94, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.draw.name);
        const LinesCase lines{c.draw.name,
                              TallFlutterDraw(c.draw, c.ratio),
                              AllLeads(),
                              {c.line},
                              {"кстрасистол", kWide, "повреждение", "подъём", kUndetermined}};
        const ordered_json doc = AnswerWithLines(lines);
        EXPECT_EQ(doc["decision"]["cito"], "false");
        const int rate = std::stoi(doc["mainParameters"]["heartRate"]["value"].get<std::string>());
        EXPECT_GE(rate, c.lowest_rate);
        EXPECT_LE(rate, c.highest_rate);
        for (const std::string& line : ConclusionLines(doc)) {
            if (line.find("Трепетание") != std::string::npos) {
                EXPECT_EQ(line.find(" - "), std::string::npos) << line;
            }
        }
    }
}
