#pragma once
// Private to engine/net: a downloaded picture that may wait long to be shown, or never is
// (a promotion), holds its file instead of its pixels. The renderer asks for the pixels when
// it first draws it; they are decoded again then, on the picture workers, and the picture
// shows from the frame they are ready.
#include <memory>
#include <string>

#include "engine/net/PictureQueue.h"

namespace eng {

/// Lets `texture`, decoded from `bytes` under `limits`, hold those bytes instead of its pixels
/// until drawn; `workers` decode them then. Width and height stay. Without workers (a request
/// made while no NetSystem exists) the pixels are kept as they are.
void keepCompressedUntilDrawn(Texture& texture, std::string bytes, const PictureLimits& limits,
                              const std::weak_ptr<PictureQueue>& workers);

}  // namespace eng
