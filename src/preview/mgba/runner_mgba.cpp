#include "preview/mgba/runner_mgba.h"

#include <fcntl.h>
#include <unistd.h>

// The library's build flags first: they decide the layout of its structures.
#include <mgba/flags.h>
// clang-format off
#include <mgba/core/blip_buf.h>
#include <mgba/core/core.h>
#include <mgba/core/log.h>
#include <mgba/gba/core.h>
#include <mgba/gba/interface.h>
#include <mgba/internal/gba/cart/gpio.h>
#include <mgba/internal/gba/overrides.h>
#include <mgba-util/vfs.h>
// clang-format on

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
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

// A private copy of the image in the temporary folder, which the core maps
// read-only: the user's file may be rebuilt or deleted while the preview runs.
// The core is given a file rather than a copy in memory: with some images
// (about one random image in six) libmgba 0.10 reads past the end of a ROM it
// was given in memory and crashes, but never with a file.
class ImageCopy {
 public:
  explicit ImageCopy(std::string_view bytes) {
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
    if (ec) dir = "/tmp";
    std::string name = (dir / "quarvel-preview-XXXXXX.gba").string();
    // Made only to take the name; written whole below.
    if (!UniqueFd(::mkstemps(name.data(), 4))) throw FileError(name, std::strerror(errno));
    path_ = name;
    try {
      WriteWholeFile(path_, bytes);
    } catch (...) {
      std::filesystem::remove(path_, ec);
      throw;
    }
  }
  ~ImageCopy() {
    std::error_code ec;
    std::filesystem::remove(path_, ec);
  }
  ImageCopy(const ImageCopy&) = delete;
  ImageCopy& operator=(const ImageCopy&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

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
    VFile* probe = VFileFromConstMemory(rom.data(), rom.size());
    const bool isRom = probe && GBAIsROM(probe);
    if (probe) probe->close(probe);
    if (!isRom) throw PreviewError(image.string() + " is not a GBA image");
    image_ = std::make_unique<ImageCopy>(rom);
    VFile* romFile = VFileOpen(image_->path().c_str(), O_RDONLY);
    if (!romFile) throw PreviewError("the copy of the image could not be opened");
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
    // The core stops adding sound once this much waits unread (the rate and
    // this size outlast a reset).
    core_->setAudioBufferSize(core_.get(), kAudioBacklog);
    setAudioRate(kDefaultAudioRate);
    frame_.pixels.resize(static_cast<size_t>(kScreenWidth) * kScreenHeight);
  }

  void runFrame(KeyWord keys) override {
    core_->setKeys(core_.get(), keys);
    core_->runFrame(core_.get());
    ++frames_;
    stale_ = true;
  }

  const Frame& frame() const override {
    // Converted when asked for: frames run faster than they are shown skip it.
    if (stale_) copyFrame();
    return frame_;
  }
  long long framesRun() const override { return frames_; }

  void reset() override {
    core_->reset(core_.get());
    frames_ = 0;
    stale_ = true;
  }

  const std::filesystem::path& savePath() const override { return save_.user(); }

  void keepSave() override { save_.keep(saveData()); }

  bool saveChanged() const override { return save_.changedBy(saveData()); }

  int audioRate() const override { return audioRate_; }

  void setAudioRate(int hz) override {
    if (hz < 8000 || hz > 192000) throw PreviewError("no sound at " + std::to_string(hz) + " Hz");
    audioRate_ = hz;
    for (int ch = 0; ch < 2; ++ch) {
      blip_t* channel = core_->getAudioChannel(core_.get(), ch);
      blip_set_rates(channel, core_->frequency(core_.get()), hz);
      blip_clear(channel);
    }
  }

  size_t takeAudio(int16_t* stereo, size_t maxFrames) override {
    blip_t* left = core_->getAudioChannel(core_.get(), 0);
    blip_t* right = core_->getAudioChannel(core_.get(), 1);
    const int n = static_cast<int>(
        std::min<size_t>(maxFrames, static_cast<size_t>(blip_samples_avail(left))));
    if (n <= 0) return 0;
    // Each channel into every other sample; the two hold the same count.
    const int got = blip_read_samples(left, stereo, n, 1);
    blip_read_samples(right, stereo + 1, got, 1);
    return static_cast<size_t>(got);
  }

 private:
  Bytes saveData() const {
    // The core's own copy: the file behind it may not have been written back yet.
    void* data = nullptr;
    const size_t size = core_->savedataClone(core_.get(), &data);
    Bytes bytes =
        size > 0 ? Bytes(static_cast<const char*>(data), size) : ReadWholeFile(save_.temporary());
    std::free(data);
    return bytes;
  }

  void copyFrame() const {
    // color_t holds red in its low byte, then green and blue: its bytes
    // reversed and shifted down read 0x00RRGGBB.
    uint32_t* out = frame_.pixels.data();
    for (const color_t c : pixels_) *out++ = 0xFF000000 | (__builtin_bswap32(c) >> 8);
    stale_ = false;
  }

  SaveCopy save_;                     // outlives the core, which writes into its file
  std::unique_ptr<ImageCopy> image_;  // outlives the core, which maps it
  std::unique_ptr<mCore, CoreDeleter> core_;
  std::vector<color_t> pixels_;
  mutable Frame frame_;
  mutable bool stale_ = true;  // frame_ is older than the core's screen
  long long frames_ = 0;
  int audioRate_ = kDefaultAudioRate;
};

}  // namespace

std::unique_ptr<Runner> openMgbaRunner(const std::filesystem::path& image,
                                       const std::filesystem::path& save) {
  return std::make_unique<MgbaRunner>(image, save);
}

}  // namespace quarvel::preview
