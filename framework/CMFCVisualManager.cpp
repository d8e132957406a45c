#include "CMFCVisualManager.h"

#include "CWinApp.h"

namespace {
template <class Manager>
CObject* Create() {
    return new Manager;
}
}  // namespace

const CRuntimeClass CMFCVisualManager::classInfo{L"CMFCVisualManager", &Create<CMFCVisualManager>};
const CRuntimeClass CMFCVisualManagerWindows::classInfo{L"CMFCVisualManagerWindows", &Create<CMFCVisualManagerWindows>};

void CMFCVisualManager::SetDefaultManager(const CRuntimeClass* managerClass) {
    AfxGetApp()->m_visualManager.reset(static_cast<CMFCVisualManager*>(managerClass->CreateObject()));
}

CMFCVisualManager* CMFCVisualManager::GetInstance() { return AfxGetApp()->m_visualManager.get(); }

void ControlBarCleanUp() { AfxGetApp()->m_visualManager.reset(); }
