/*
 * Tries the program's folder, then its parent, and returns the addresses from the first copy that
 * has them all.
 */
#include "library_beside_program.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include <algorithm>

namespace xy::ui {

QList<QFunctionPointer> LoadLibraryBesideProgram(const char* name,
                                                 const QList<const char*>& symbols) {
    const QString program = QCoreApplication::applicationDirPath();
    for (const QString& folder : {program, QDir(program).filePath(QStringLiteral(".."))}) {
        auto* library = new QLibrary(QDir(folder).filePath(QString::fromLatin1(name)));
        if (!library->load()) {
            delete library;
            continue;
        }
        QList<QFunctionPointer> resolved;
        for (const char* symbol : symbols)
            resolved.append(library->resolve(symbol));
        // One null address rejects this copy and the search goes on. An empty symbols list gives
        // an empty result, which looks the same as failure.
        if (std::all_of(resolved.begin(), resolved.end(), [](QFunctionPointer f) { return f; }))
            return resolved;
    }
    return {};
}

} // namespace xy::ui
