/*
 * Loads the reference library once at construction and throws if loading fails.
 */
#include "ReferenceDll.h"

#include "ReferencePaths.h"

namespace reftest {

ReferenceDll::ReferenceDll() : m_module(LoadLibraryW(referencepaths::kDll)) {
    if (!m_module) throw std::runtime_error("cannot load the reference Brimlok.dll");
}

}  // namespace reftest
