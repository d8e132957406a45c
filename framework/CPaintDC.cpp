/*
 * Brackets one paint pass of a window with BeginPaint and EndPaint.
 */
#include "CPaintDC.h"

#include "CWnd.h"

CPaintDC::CPaintDC(CWnd* window) : m_hWnd(window->GetSafeHwnd()), m_hDC(::BeginPaint(m_hWnd, &m_paint)) {}

CPaintDC::~CPaintDC() { ::EndPaint(m_hWnd, &m_paint); }
