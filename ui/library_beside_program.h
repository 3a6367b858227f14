#pragma once

// Loads a library of the program's own that is loaded only when first needed (the plots), looking
// beside the program and in the folder above it (the tests' programs live one below).

#include <QFunctionPointer>
#include <QStringList>

namespace xy::ui {

// The first library by that name that loads and in which every symbol resolves, with the
// symbols' addresses in the order given; empty when there is none. A library found is never
// unloaded: the objects it makes and their virtual tables live in it.
QList<QFunctionPointer> LoadLibraryBesideProgram(const char* name,
                                                 const QList<const char*>& symbols);

} // namespace xy::ui
