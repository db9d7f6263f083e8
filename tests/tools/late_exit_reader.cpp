// Reads the library's process-wide objects after every exit handler of the
// process has run, as a host thread still inside the library at exit would:
// the handler that reads them is registered before any static object of the
// library is built, so it runs last.  Each object must still hold what it
// held during the process.  Exit status 0 when all do; 1 (with the names on
// the standard error stream) when one does not; a crash when one was freed
// beyond use.
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "analysis/delineation/delineation.h"
#include "analysis/rhythm/blocked_pwave_vote.h"
#include "base/datetime.h"
#include "base/text_encoding.h"
#include "results/xml/xml_documents.h"
#include "service/processor_utilities.h"

namespace {

// What the objects held before the exit, in storage that has no destructor.
char g_head[4096];
char g_notice[512];
char g_upper[64];
bool g_step_payload_intact = false;

constexpr const char* kMixedCase = "Иванов ivan µV";

// A capture large enough that the test function keeps it on the heap.
using Payload = std::array<char, 64>;
Payload MakePayload() {
    Payload p{};
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = static_cast<char>('A' + i % 26);
    return p;
}
bool Intact(const Payload& p) { return p == MakePayload(); }

void Copy(char* to, std::size_t size, const std::string& from) {
    std::snprintf(to, size, "%s", from.c_str());
}

bool RefusalDocumentHeadMatches() { return std::strcmp(ecg::RefusalDocumentHead().c_str(), g_head) == 0; }

void CheckAfterEveryExitHandler() {
    int failed = 0;
    const auto check = [&](const char* name, bool ok) {
        if (ok) return;
        std::fprintf(stderr, "changed at exit: %s\n", name);
        ++failed;
    };
    check("refusal document head", RefusalDocumentHeadMatches());
    check("about notice", std::strcmp(ecg::AboutNoticeText().c_str(), g_notice) == 0);
    check("upper-case table", ecg::Utf8ToUpper(kMixedCase) == g_upper);
    check("test clock", ecg::NowLocal() == 45000.5);
    int16_t counter = 0;
    ecg::VoteBlockedPWave(1, 2, 3, counter);
    check("P-wave vote replacement", counter == 7);
    g_step_payload_intact = false;
    check("delineation step replacement",
          ecg::RunDelineationStepReplacement(ecg::DelineationStep::kPWave, 1, 2, 3) && g_step_payload_intact);
    std::fflush(stderr);
    ::_exit(failed == 0 ? 0 : 1);
}

// Registered before the static initialisation of every object of the
// program: the handler runs after all the others.
__attribute__((constructor(101))) void RegisterLateReader() { std::atexit(CheckAfterEveryExitHandler); }

}  // namespace

int main() {
    Copy(g_head, sizeof g_head, ecg::RefusalDocumentHead());
    Copy(g_notice, sizeof g_notice, ecg::AboutNoticeText());
    Copy(g_upper, sizeof g_upper, ecg::Utf8ToUpper(kMixedCase));
    const Payload payload = MakePayload();
    ecg::SetNowForTesting([payload] { return Intact(payload) ? 45000.5 : -1.0; });
    ecg::SetBlockedPWaveVoteForTesting(
        [payload](int16_t, int16_t, uint8_t, int16_t& counter) { counter = Intact(payload) ? 7 : -7; });
    ecg::SetDelineationStepsForTesting(
        [payload](ecg::DelineationStep, int16_t, int16_t, int16_t) { g_step_payload_intact = Intact(payload); });
    // The same reads as at exit, while every object is alive.
    int16_t counter = 0;
    ecg::VoteBlockedPWave(1, 2, 3, counter);
    g_step_payload_intact = false;
    const bool alive = RefusalDocumentHeadMatches() && ecg::NowLocal() == 45000.5 && counter == 7 &&
                       ecg::RunDelineationStepReplacement(ecg::DelineationStep::kPWave, 1, 2, 3) &&
                       g_step_payload_intact;
    if (!alive) {
        std::fprintf(stderr, "the objects differ before the exit\n");
        return 2;
    }
    return 0;
}
