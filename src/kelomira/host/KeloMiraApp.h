#pragma once

namespace kelomira {

// The module's application object: the count of live view handles and the lifetime of the codec library,
// which is loaded with the first handle and released with the last.
class CKeloMiraApp {
public:
    static CKeloMiraApp& Instance();

    int InstanceCount() const { return instanceCount_; }
    bool IsCodecLoaded() const { return codecLoaded_ != 0; }
    void* CodecLibrary() const;

    // Bookkeeping of CreateKeloMira and ReleaseKeloMira. Both run on the host's user-interface thread.
    bool OnCreateHandle();
    void OnReleaseHandle();

    // Loads the codec from this module's own directory; false (and a debug line) when it cannot be loaded.
    bool LoadCodecLibrary();
    void UnloadCodecLibrary();

private:
    CKeloMiraApp() = default;

    int instanceCount_ = 0;
    int codecLoaded_ = 0;
};

}  // namespace kelomira
