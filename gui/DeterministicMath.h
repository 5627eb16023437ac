// Trigonometry from plain arithmetic: the knob places its handle with it, so that every platform
// draws the same pixels (the C libraries of Linux and Windows round sin and cos differently).
#pragma once

double tapirSin(double x);
double tapirCos(double x);
