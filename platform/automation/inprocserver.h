#pragma once

// What an in-process automation library (a shared library that scripts
// create by name) exports, and helpers to write those exports.
//
// A library exports three C functions:
//
//   LMF_INPROC_EXPORT int32_t DllRegisterServer();
//   LMF_INPROC_EXPORT int32_t DllUnregisterServer();
//   LMF_INPROC_EXPORT int32_t DllCreateInstance(const char16_t *clsid,
//                                               lmf::automation::DispatchPtr *object);
//
// DllRegisterServer writes the library's classes into the settings file
// (registerClasses below) and returns 0; DllUnregisterServer removes them.
// DllCreateInstance stores a new object of the class in *object and returns
// 0, or returns hr::ClassNotAvailable for a class it does not make. `clsid`
// is the brace form, upper case, zero-terminated.
//
// Typical library code:
//
//   static const ClassInfo kClass{"LMF.lmfSystemUtilities", "{FCDC8AB8-...}", "..."};
//   LMF_INPROC_EXPORT int32_t DllRegisterServer()
//   { return inproc::registerClasses({&kClass, 1}, inproc::modulePath((void *)&DllRegisterServer)); }
//   LMF_INPROC_EXPORT int32_t DllUnregisterServer()
//   { return inproc::unregisterClasses({&kClass, 1}); }
//   LMF_INPROC_EXPORT int32_t DllCreateInstance(const char16_t *clsid, DispatchPtr *object)
//   { ... *object = std::make_shared<LmfSystemUtilities>(); return 0; }
//
// Library and host must be built by the same compiler from the same headers
// (they share C++ types across the boundary).

#include "classregistry.h"
#include "dispatch.h"

#include <span>

#define LMF_INPROC_EXPORT extern "C" __attribute__((visibility("default")))

namespace lmf::automation::inproc {

using CreateInstanceFn = int32_t (*)(const char16_t *clsid, DispatchPtr *object);
using RegisterFn = int32_t (*)();

// The path of the shared library (or program) that holds `address`.
QString modulePath(const void *address);

// Writes / removes the settings-file entries of the classes (see
// ClassRegistry for the layout). 0 on success, hr::Fail otherwise.
int32_t registerClasses(std::span<const ClassInfo> classes, const QString &libraryPath);
int32_t unregisterClasses(std::span<const ClassInfo> classes);

} // namespace lmf::automation::inproc
