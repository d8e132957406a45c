// Root of the framework's classes, with the little run-time class information
// the visual manager needs to create a manager by its class.
#pragma once

class CObject;

struct CRuntimeClass {
    CObject* (*m_pfnCreateObject)();

    CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
};

class CObject {
public:
    virtual ~CObject() = default;
    CObject() = default;
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;
};

// A class's run-time class; the class declares it with a static member classInfo.
#define RUNTIME_CLASS(ClassName) (&ClassName::classInfo)
