// Small pieces the controls share.
#pragma once

#include "gui/CView.h"

// Deterministic sine and cosine (plain arithmetic, so every platform draws the same pixels).
double tapirSin(double x);
double tapirCos(double x);
