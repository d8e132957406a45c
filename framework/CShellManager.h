// The shell manager the application keeps for the run. The console needs
// nothing from it beyond its lifetime, so it holds nothing.
#pragma once

#include "CObject.h"

class CShellManager : public CObject {};
