// A fresh process state in a working folder of its own whose `us/` holds
// the compiled default tables (unit tests only: the folder is named by the
// unit-test build).
#pragma once

#include <filesystem>

#include "support/process_state.h"
#include "support/temp_dir.h"

namespace ecg::test {

class DefaultTablesTest : public ProcessStateTest {
protected:
    void SetUp() override {
        ProcessStateTest::SetUp();
        std::filesystem::copy(CARDIO_DEFAULT_TABLES, dir_.path() / "us", std::filesystem::copy_options::recursive);
    }
    ScopedWorkDir dir_;
};

}  // namespace ecg::test
