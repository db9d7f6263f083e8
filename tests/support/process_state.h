// Process-wide state in tests: the analysis keeps its work area, and every
// layer its share of the process context (base/process_context.h: log,
// conclusion channels, phrase table, request processor, ...), for the life of
// the process, so a test starts and ends from a reset of all of them, in this
// one place.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ecg::test {

// Brings every layer's part of the process context (the request processor,
// the conclusion store and the log object freed, the phrase table empty, the
// log location unset, the test seams with both clocks empty), the whole
// analysis work area (run flags included) and the whole conclusion area
// (decision tables included) back to their state at library load.
void ResetProcessState();

// The lines of conclusion channel 0 (a fresh, empty store when none exists).
std::vector<std::string> ConclusionChannel0();

// Fixture of every test that touches process-wide state: resets it before
// and after the test.  A test that runs several cases in a row calls
// ResetProcessState between them.
class ProcessStateTest : public ::testing::Test {
protected:
    void SetUp() override { ResetProcessState(); }
    void TearDown() override { ResetProcessState(); }
};

// Fixture of the tests of one cycle's delineation on drawn leads: the
// process state reset, a record of `kLength` samples holding one cycle of
// group 1.
class OneCycleRecordTest : public ProcessStateTest {
protected:
    static constexpr int kLength = 400;
    void SetUp() override;
};

}  // namespace ecg::test
