#include "qfx/document_output.h"

namespace tv::qfx::detail {

void PieceOutput::emit(bool all) {
    const char *const bytes = buffer_.get();
    std::size_t at = 0;
    while (!stopped_ && at < used_) {
        std::size_t cut = 0;
        if (all || used_ - at > limit_) {
            cut = std::min(used_, at + limit_);
            while (cut > at && cut < used_ && isContinuationByte(bytes[cut])) --cut;
            if (cut == at) {
                // One character longer than the limit: it goes whole.
                cut = at + 1;
                while (cut < used_ && isContinuationByte(bytes[cut])) ++cut;
                if (!all && cut == used_) break;
            }
        } else if (at == 0 && used_ == capacity_) {
            // A full buffer under a limit larger than the buffer: a shorter piece, up to the
            // start of the last character (which may be incomplete).
            cut = used_ - 1;
            while (cut > 0 && isContinuationByte(bytes[cut])) --cut;
            if (cut == 0) break;
        } else {
            break;
        }
        if (!sink_(std::string_view(bytes + at, cut - at))) stopped_ = true;
        at = cut;
    }
    std::memmove(buffer_.get(), bytes + at, used_ - at);
    used_ -= at;
}

} // namespace tv::qfx::detail
