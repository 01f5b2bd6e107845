#include "engine/net/CompressedPicture.h"

namespace eng {

namespace {

class CompressedPixels final : public PixelSource {
 public:
  CompressedPixels(std::string bytes, const PictureLimits& limits, std::string source, int width, int height,
                   std::weak_ptr<PictureQueue> workers)
      : bytes_(std::move(bytes)),
        limits_(limits),
        source_(std::move(source)),
        width_(width),
        height_(height),
        workers_(std::move(workers)) {}
  ~CompressedPixels() override {
    if (job_) job_->cancel = true;
  }

  bool take(std::vector<uint8_t>& out) override {
    if (failed_) return false;
    if (!job_) {
      std::shared_ptr<PictureQueue> workers = workers_.lock();
      if (!workers) {
        failed_ = true;
        return false;
      }
      job_ = workers->submit(bytes_, source_, limits_);
      return false;
    }
    if (!job_->finished.load(std::memory_order_acquire)) return false;
    DecodedPicture picture = std::move(job_->result);
    job_.reset();
    // The same bytes decoded within the same limits once already, so this gives the same
    // pixels; only a decode starved past its budget (a loaded machine) fails, and is tried a
    // few times, not at every frame for ever.
    if (!picture.texture || picture.texture->width != width_ || picture.texture->height != height_) {
      failed_ = !picture.timedOut || ++timeouts_ >= kTries;
      return false;
    }
    out = std::move(picture.texture->pixels);
    return true;
  }

 private:
  const std::string bytes_;
  const PictureLimits limits_;
  const std::string source_;
  const int width_, height_;
  const std::weak_ptr<PictureQueue> workers_;
  std::shared_ptr<PictureJob> job_;
  static constexpr int kTries = 3;
  int timeouts_ = 0;
  bool failed_ = false;
};

}  // namespace

void keepCompressedUntilDrawn(Texture& texture, std::string bytes, const PictureLimits& limits,
                              const std::weak_ptr<PictureQueue>& workers) {
  if (workers.expired()) return;
  texture.unpack = std::make_shared<CompressedPixels>(std::move(bytes), limits, texture.source, texture.width,
                                                      texture.height, workers);
  std::vector<uint8_t>().swap(texture.pixels);
}

}  // namespace eng
