/*
 * Loads the panel module at run time and makes panels from it. ModuleCandidates turns the
 * program's directory into an ordered list of paths, and Load keeps the first one that opens and
 * has both entry points. CreatePanel then pairs each panel with the module's own release function,
 * and yields a null panel before a successful Load. The destructor unloads the code, so the
 * library object must outlive its panels.
 */
#include "ModuleLibrary.h"

#include <QDir>
#include <QFile>

#include <dlfcn.h>

#ifndef KELOMIRA_VIEWER_INSTALLED_MODULE_DIR
#define KELOMIRA_VIEWER_INSTALLED_MODULE_DIR "../lib"
#endif
#ifndef KELOMIRA_SOVERSION
#define KELOMIRA_SOVERSION "0"
#endif

namespace kelomira::viewer {

CModuleLibrary::~CModuleLibrary() {
    if (library_ != nullptr)
        dlclose(library_);
}

// Collects one reason per rejected candidate; problem may be null and is written only when all of
// them fail.
bool CModuleLibrary::Load(const QStringList& candidates, QString* problem) {
    QStringList failures;
    for (const QString& candidate : candidates) {
        if (!QFile::exists(candidate)) {
            failures << candidate + ": no such file";
            continue;
        }
        // RTLD_NOW makes unresolved symbols fail here, where the next candidate can still be
        // tried, and not later in a call. RTLD_LOCAL keeps the module's symbols from resolving
        // those of libraries loaded afterwards.
        void* library = dlopen(QFile::encodeName(candidate).constData(), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            failures << QString::fromLocal8Bit(dlerror());
            continue;
        }
        auto create = reinterpret_cast<decltype(&CreateKeloMira)>(dlsym(library, "CreateKeloMira"));
        auto release = reinterpret_cast<decltype(&ReleaseKeloMira)>(dlsym(library, "ReleaseKeloMira"));
        if (create == nullptr || release == nullptr) {
            failures << candidate + ": not the KeloMira module (CreateKeloMira or ReleaseKeloMira missing)";
            dlclose(library);
            continue;
        }
        library_ = library;
        path_ = candidate;
        create_ = create;
        release_ = release;
        return true;
    }
    if (problem != nullptr)
        *problem = "the panel module libKeloMira.so cannot be loaded:\n" + failures.join('\n');
    return false;
}

CModuleLibrary::Panel CModuleLibrary::CreatePanel() const {
    if (create_ == nullptr)
        return Panel(nullptr, PanelRelease{});
    return Panel(create_(0), PanelRelease{release_});
}

QStringList ModuleCandidates(const QString& programDirectory) {
    QStringList candidates;
    const QDir program(programDirectory);
    // The SONAME is what an installed runtime has; the plain name only comes with the development files.
    for (const char* relative : {"../lib", KELOMIRA_VIEWER_INSTALLED_MODULE_DIR}) {
        for (const char* name : {"/libKeloMira.so." KELOMIRA_SOVERSION, "/libKeloMira.so"}) {
            // From /opt/app/bin, "../lib" gives /opt/app/lib/libKeloMira.so.0 when the SONAME
            // version is 0. An absolute directory is used as it is.
            const QString path = QDir::cleanPath(program.filePath(QString(relative) + name));
            // With the default installed directory both rounds give the same paths, so four
            // combinations shrink to two.
            if (!candidates.contains(path))
                candidates << path;
        }
    }
    return candidates;
}

}  // namespace kelomira::viewer
