#pragma once
// A key source that plays back a fixed list of keystrokes, for tests and tools.
//
// Each poll takes the next entry of the list; an entry "" stands for a poll
// that finds no key, so {"", "", kKeyEscape} delivers Escape on the third
// poll. When the list is used up, a poll that does not wait returns "", and a
// poll during a wait for a key throws KeysExhausted: a test whose program
// would wait for ever fails at once instead.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "viewer/screen/keys.h"

namespace kor {

struct KeysExhausted : std::runtime_error {
    KeysExhausted() : std::runtime_error("scripted keys used up while the program waits for a key") {}
};

class ScriptedKeys : public KeySource {
public:
    ScriptedKeys() = default;
    explicit ScriptedKeys(std::vector<std::string> keys) : keys_(std::move(keys)) {}

    std::string poll(bool waiting) override;

    // Appends keystrokes to the end of the list.
    void add(const std::string& key) { keys_.push_back(key); }
    // How many polls have been answered, and how many entries are left.
    size_t polls() const { return polls_; }
    size_t remaining() const { return keys_.size() - next_; }

private:
    std::vector<std::string> keys_;
    size_t next_ = 0;
    size_t polls_ = 0;
};

}  // namespace kor
