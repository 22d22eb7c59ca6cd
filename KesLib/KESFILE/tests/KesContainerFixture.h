// A test machine with one package file on it, opened as a container.
#pragma once

#include <memory>

#include "KesCompiledFile.h"
#include "KesEmbeddedFile.h"
#include "KesFileTestSupport.h"
#include "KesPackageFormat.h"
#include "KesWin32File.h"

class KesContainerFixture : public KesTestMachine {
protected:
    void TearDown() override {
        container.reset();
        KesTestMachine::TearDown();
    }

public:
    // Writes bytes as C:\pkg.bin and opens them; false when Open refuses.
    bool OpenPackage(const KesBytes& bytes, uint32_t type = KesInstallPackageType) {
        KesWriteHostFile(Host("C:\\pkg.bin"), KesToString(bytes));
        container =
            std::make_unique<KesCompiledFile>(new KesWin32File("C:\\pkg.bin"), 0, true, type);
        return container->Open(false, false) != 0;
    }

    void OpenEntry(uint32_t index, bool inMemory = false) {
        const KesBytes key = KesIndexKey(index);
        container->OpenEntry(key.data(), 4, false, inMemory, true);
    }

    std::string ReadAll(uint32_t step = 4096) {
        std::string out(step, '\0');
        std::string all;
        uint32_t got = 0;
        do {
            container->Read(out.data(), step, got);
            all.append(out.data(), got);
        } while (got > 0);
        return all;
    }

    std::unique_ptr<KesCompiledFile> container;
};
