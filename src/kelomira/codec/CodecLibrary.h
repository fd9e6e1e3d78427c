#pragma once

namespace kelomira {

// The codec library, loaded from this module's own directory: its handle is kept here, below both the
// application object that loads and releases it and the bridge that forwards the codec's calls to it.
class CodecLibrary {
public:
    static CodecLibrary& Instance();

    void* Handle() const { return handle_; }

    // False (and a debug line) when the codec cannot be loaded. A handle still held is released first, so
    // that loads never stack up.
    bool Load();
    void Unload();

private:
    CodecLibrary() = default;

    void* handle_ = nullptr;
};

}  // namespace kelomira
