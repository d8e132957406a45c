// The look of framework-drawn controls. The console's controls are plain
// system controls, so a manager only has to exist between its set-up and
// ControlBarCleanUp.
#pragma once

#include "CObject.h"

class CMFCVisualManager : public CObject {
public:
    // Makes a manager of the class the one in use, in place of any before it.
    static void SetDefaultManager(const CRuntimeClass* managerClass);

    static const CRuntimeClass classInfo;
};

class CMFCVisualManagerWindows : public CMFCVisualManager {
public:
    static const CRuntimeClass classInfo;
};

// Releases what the visual manager set up.
void ControlBarCleanUp();
