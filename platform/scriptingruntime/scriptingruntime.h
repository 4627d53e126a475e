#pragma once

#include "classregistry.h"

namespace lmf::scriptingruntime {

// The scripting runtime's creatable classes.
extern const automation::ClassInfo kDictionaryClass;       // Scripting.Dictionary
extern const automation::ClassInfo kFileSystemObjectClass; // Scripting.FileSystemObject

// Registers both classes with the process's class registry (once; later
// calls do nothing), so CreateObject, `new ActiveXObject` and
// external.CreateObject make them.
void registerClasses();

} // namespace lmf::scriptingruntime
