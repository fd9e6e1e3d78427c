#pragma once

#include "KeloMira.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace kelomira::viewer {

// libKeloMira.so, loaded at run time as every host loads it; it stays loaded for the life of the object.
class CModuleLibrary {
public:
    // Releases a panel through the module that made it.
    struct PanelRelease {
        decltype(&ReleaseKeloMira) release = nullptr;
        void operator()(IKeloMira* panel) const {
            if (release != nullptr)
                release(panel);
        }
    };
    using Panel = std::unique_ptr<IKeloMira, PanelRelease>;

    CModuleLibrary() = default;
    ~CModuleLibrary();
    CModuleLibrary(const CModuleLibrary&) = delete;
    CModuleLibrary& operator=(const CModuleLibrary&) = delete;

    // Tries each path in turn; false with *problem naming what went wrong with each.
    bool Load(const QStringList& candidates, QString* problem);
    bool IsLoaded() const { return library_ != nullptr; }
    // The file that was loaded.
    QString Path() const { return path_; }

    // A new panel, or null when the module cannot make one (the codec library beside it is missing).
    Panel CreatePanel() const;

private:
    void* library_ = nullptr;
    QString path_;
    decltype(&CreateKeloMira) create_ = nullptr;
    decltype(&ReleaseKeloMira) release_ = nullptr;
};

// Where the viewer looks for the module: beside its own program in the build tree's and the installed layout.
QStringList ModuleCandidates(const QString& programDirectory);

}  // namespace kelomira::viewer
