#include "gui/DeterministicMath.h"

#include <cmath>


double tapirSin(double x) {
  const double pi = 3.14159265358979323846;
  // Reduce to [-pi, pi], then to [-pi/2, pi/2], then a Taylor series to x^15.
  double k = std::floor(x / (2.0 * pi) + 0.5);
  x -= k * 2.0 * pi;
  if (x > pi / 2.0) x = pi - x;
  if (x < -pi / 2.0) x = -pi - x;
  double x2 = x * x, term = x, sum = x;
  for (int n = 1; n <= 7; ++n) {
    term = -term * x2 / double((2 * n) * (2 * n + 1));
    sum += term;
  }
  return sum;
}

double tapirCos(double x) { return tapirSin(x + 3.14159265358979323846 / 2.0); }
