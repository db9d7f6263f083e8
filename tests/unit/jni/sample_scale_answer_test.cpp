// Short requests of synthetic 12-lead recordings against the default tables,
// each sent as the generator writes it (1 microvolt per digital unit) and
// stored at 5 microvolts per unit (digital +-32767 over +-163.835 mV, and
// the same range written +-164): every signal is read by its own header,
// so the answers name what the 1-microvolt file names.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "jni/request_entry.h"
#include "support/default_set_recordings.h"
#include "support/default_tables_test.h"
#include "support/edf_builder.h"
#include "support/synthetic_ecg.h"
#include "support/synthetic_edf.h"

using namespace ecg;
using namespace ecg::test;
using nlohmann::ordered_json;

namespace {

// The recording at 1 microvolt per digital unit, or at 5 with the physical
// range written as `physical_max`.
ordered_json Answer(const SyntheticEcgOptions& o, const char* physical_max) {
    EdfFile f = SyntheticEcgToEdf(GenerateSyntheticEcg(o));
    if (*physical_max != '\0') {
        EdfSignal header;
        header.physical_min = "-163.835";
        header.physical_max = "163.835";
        header.digital_min = "-32767";
        header.digital_max = "32767";
        for (EdfSignal& s : f.signals) {
            StoreAtScale(s, header, 1000);
            s.physical_min = std::string("-") + physical_max;
            s.physical_max = physical_max;
        }
    }
    const std::string item = ItemDocument(BuildEdf(f), "07.06.2024 10:15:00", 1);
    const auto answer = ProcessShortRequest(TByteArray(item.begin(), item.end()));
    if (!answer) return ordered_json();
    return ordered_json::parse(*answer);
}

std::string Abnormalities(const ordered_json& doc) {
    std::string lines;
    for (const auto& [key, value] : doc["decision"]["abnormalities"].items())
        if (key.rfind("abnormality", 0) == 0) lines += value.get<std::string>() + "\n";
    return lines;
}

class SampleScaleAnswer : public DefaultTablesTest {};

}  // namespace

TEST_F(SampleScaleAnswer, FiveMicrovoltFilesAnswerLikeTheOneMicrovoltFile) {
    struct Case {
        const char* name;
        SyntheticEcgOptions options;
        const char* level;    // commonRec code
        const char* common;   // commonRec text
        const char* finding;  // an abnormality line holds it; "" for none beyond the rhythm
    } cases[] = {
        {"normal", PlainRecording(), "1", "Вариант нормы ", ""},
        {"anterior ST elevation", AnteriorStElevation(), "7", "Срочно обратиться к врачу ",
         "-Острое повреждение миокарда с подъёмом сегмента ST  обширн. передн."},
    };
    for (const Case& c : cases) {
        const ordered_json control = Answer(c.options, "");
        ASSERT_FALSE(control.is_null()) << c.name;
        EXPECT_EQ(control["commonRec"]["code"], c.level) << c.name;
        for (const char* physical_max : {"163.835", "164"}) {
            SCOPED_TRACE(std::string(c.name) + ", 5 uV per unit, range written " + physical_max);
            const ordered_json doc = Answer(c.options, physical_max);
            ASSERT_FALSE(doc.is_null());
            const std::string lines = Abnormalities(doc);
            EXPECT_EQ(doc["commonRec"]["code"], c.level) << lines;
            EXPECT_EQ(doc["commonRec"]["text"], c.common) << lines;
            EXPECT_EQ(lines, Abnormalities(control));
            EXPECT_EQ(lines.find("Гипертрофия"), std::string::npos) << lines;
            if (*c.finding == '\0')
                EXPECT_EQ(lines.find('\n'), lines.size() - 1) << lines;  // the rhythm only
            else
                EXPECT_NE(lines.find(c.finding), std::string::npos) << lines;
        }
    }
}
