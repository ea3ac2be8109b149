#include "preview/mgba/runner_mgba.h"

#include <fcntl.h>

// The library's build flags first: they decide the layout of its structures.
#include <mgba/flags.h>
// clang-format off
#include <mgba/core/core.h>
#include <mgba/core/log.h>
#include <mgba/gba/core.h>
#include <mgba/gba/interface.h>
#include <mgba/internal/gba/cart/gpio.h>
#include <mgba/internal/gba/overrides.h>
#include <mgba-util/vfs.h>
// clang-format on

#include <cstdlib>
#include <vector>

#include "core/files.h"
#include "preview/save_copy.h"

namespace quarvel::preview {
namespace {

// The core reports its progress and the game's odd accesses through a logger;
// none of that is for our users, and quarvel-cli's output must stay its own.
void discardLog(struct mLogger*, int, enum mLogLevel, const char*, va_list) {}

void silenceLibrary() {
  static mLogFilter filter;
  static mLogger quiet{discardLog, &filter};
  static const bool done = [] {
    mLogFilterInit(&filter);
    filter.defaultLevels = 0;
    mLogSetDefaultLogger(&quiet);
    return true;
  }();
  (void)done;
}

struct CoreDeleter {
  void operator()(mCore* core) const {
    mCoreConfigDeinit(&core->config);
    core->deinit(core);  // frees the core and closes its files
  }
};

class MgbaRunner : public Runner {
 public:
  MgbaRunner(const std::filesystem::path& image, const std::filesystem::path& save) : save_(save) {
    silenceLibrary();
    if (FileExists(image) == 0) throw PreviewError("cannot find the image " + image.string());
    const long long length = fileLength(image);
    if (length > kMaxImageLength)
      throw PreviewError(image.string() + " is larger than a GBA cartridge (32 MiB)");
    const Bytes rom = ReadWholeFile(image);
    // The core keeps its own copy of the image, so the file may change meanwhile.
    VFile* romFile = VFileMemChunk(rom.data(), rom.size());
    if (!romFile || !GBAIsROM(romFile)) {
      if (romFile) romFile->close(romFile);
      throw PreviewError(image.string() + " is not a GBA image");
    }
    mCore* core = GBACoreCreate();
    if (!core || !core->init(core)) {
      romFile->close(romFile);
      std::free(core);
      throw PreviewError("the GBA emulator core could not be started");
    }
    mCoreInitConfig(core, nullptr);
    core_.reset(core);
    pixels_.resize(kScreenWidth * kScreenHeight);
    core_->setVideoBuffer(core_.get(), pixels_.data(), kScreenWidth);
    if (!core_->loadROM(core_.get(), romFile)) {
      romFile->close(romFile);
      throw PreviewError(image.string() + " could not be loaded into the emulator");
    }
    // The core writes the save data into this file as the game stores it.
    VFile* saveFile = VFileOpen(save_.temporary().c_str(), O_RDWR | O_CREAT);
    if (!saveFile || !core_->loadSave(core_.get(), saveFile)) {
      if (saveFile) saveFile->close(saveFile);
      throw PreviewError("the temporary save file " + save_.temporary().string() +
                         " could not be opened");
    }
    // PocketNES and its kin use the 64 KiB SRAM of flash carts; detected as the
    // common 32 KiB, its upper half (where PocketNES keeps the running game's
    // SRAM) would mirror the lower one.
    GBACartridgeOverride sram{};
    sram.savetype = SAVEDATA_SRAM512;
    sram.hardware = HW_NO_OVERRIDE;
    sram.idleLoop = IDLE_LOOP_NONE;
    GBAOverrideApply(static_cast<GBA*>(core_->board), &sram);
    core_->reset(core_.get());
    frame_.rgb.resize(static_cast<size_t>(kScreenWidth) * kScreenHeight * 3);
    copyFrame();
  }

  void runFrame(KeyWord keys) override {
    core_->setKeys(core_.get(), keys);
    core_->runFrame(core_.get());
    ++frames_;
    copyFrame();
  }

  const Frame& frame() const override { return frame_; }
  long long framesRun() const override { return frames_; }

  void reset() override {
    core_->reset(core_.get());
    frames_ = 0;
    copyFrame();
  }

  const std::filesystem::path& savePath() const override { return save_.user(); }

  void keepSave() override {
    // The core's own copy: the file behind it may not have been written back yet.
    void* data = nullptr;
    const size_t size = core_->savedataClone(core_.get(), &data);
    const Bytes bytes =
        size > 0 ? Bytes(static_cast<const char*>(data), size) : ReadWholeFile(save_.temporary());
    std::free(data);
    save_.keep(bytes);
  }

 private:
  void copyFrame() {
    // color_t holds red in its low byte, then green and blue.
    uint8_t* out = frame_.rgb.data();
    for (const color_t c : pixels_) {
      *out++ = static_cast<uint8_t>(c & 0xFF);
      *out++ = static_cast<uint8_t>((c >> 8) & 0xFF);
      *out++ = static_cast<uint8_t>((c >> 16) & 0xFF);
    }
  }

  SaveCopy save_;  // outlives the core, which writes into its file
  std::unique_ptr<mCore, CoreDeleter> core_;
  std::vector<color_t> pixels_;
  Frame frame_;
  long long frames_ = 0;
};

}  // namespace

std::unique_ptr<Runner> openMgbaRunner(const std::filesystem::path& image,
                                       const std::filesystem::path& save) {
  return std::make_unique<MgbaRunner>(image, save);
}

}  // namespace quarvel::preview
