/*
 * Hands out queued keys in order, counting even polls that throw.
 */
#include "viewer/screen/scripted_keys.h"

namespace kor {

std::string ScriptedKeys::poll(bool waiting) {
    ++polls_;
    if (next_ < keys_.size()) return keys_[next_++];
    if (waiting) throw KeysExhausted();
    return {};
}

}  // namespace kor
