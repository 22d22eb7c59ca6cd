// A fresh machine and a headless driver with a script, its transcript kept
// in memory. Shared by the window layer's tests.
#pragma once

#include <memory>
#include <sstream>
#include <string>

#include "KesHeadlessDriver.h"
#include "KesTestMachine.h"

class KesHeadlessFixture : public KesTestMachine {
protected:
    void SetUp() override {
        KesTestMachine::SetUp();
        UseScript("");
    }
    void TearDown() override {
        KesSetDisplayDriver(nullptr);
        KesTestMachine::TearDown();
    }

    KesHeadlessDriver& UseScript(const std::string& script, POINT screen = {1024, 768}) {
        transcriptStream = std::make_shared<std::ostringstream>();
        auto made = std::make_unique<KesHeadlessDriver>(script, transcriptStream, screen);
        driver = made.get();
        KesSetDisplayDriver(std::move(made));
        return *driver;
    }
    std::string Transcript() const { return transcriptStream->str(); }

    std::shared_ptr<std::ostringstream> transcriptStream;
    KesHeadlessDriver* driver = nullptr;
};
