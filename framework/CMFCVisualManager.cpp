/*
 * Keeps one visual manager alive, created through its class's run-time information and released by
 * ControlBarCleanUp.
 */
#include "CMFCVisualManager.h"

#include <memory>

namespace {

template <class Manager>
CObject* Create() {
    return new Manager;
}

// The manager in use, from SetDefaultManager until ControlBarCleanUp.
std::unique_ptr<CMFCVisualManager>& Instance() {
    static std::unique_ptr<CMFCVisualManager> manager;
    return manager;
}

}  // namespace

const CRuntimeClass CMFCVisualManager::classInfo{&Create<CMFCVisualManager>};
const CRuntimeClass CMFCVisualManagerWindows::classInfo{&Create<CMFCVisualManagerWindows>};

void CMFCVisualManager::SetDefaultManager(const CRuntimeClass* managerClass) {
    // Resetting deletes any earlier manager; a class without a creation function leaves none in
    // use.
    Instance().reset(static_cast<CMFCVisualManager*>(managerClass->CreateObject()));
}

void ControlBarCleanUp() { Instance().reset(); }
