#pragma once

// Elliptic integrals and functions by the arithmetic-geometric mean and the
// descending Landen transformation. m is the parameter (the squared modulus k^2).

// Complete integral of the first kind taken at the complementary parameter:
// K(1 - mc) = pi / (2 AGM(1, sqrt(mc))). Passing mc keeps full precision as the
// parameter approaches 1: infinite (kEllipticHuge) at mc = 0, about
// ln 4 - ln(mc) / 2 near it, pi / 2 at mc = 1; 0 for mc outside 0 .. 1.
double EllipticKOfComplement(double mc);

inline constexpr double kEllipticHuge = 1.5e38;

// Incomplete integral of the first kind, F(phi | m) = integral from 0 to phi
// of dt / sqrt(1 - m sin^2 t), for 0 <= m <= 1 and any phi. At m = 1 it is
// ln tan(pi/4 + phi/2), kEllipticHuge for |phi| >= pi/2.
double EllipticF(double phi, double m);

// Jacobi elliptic functions sn, cn and dn of (u | m), 0 <= m <= 1; all three
// are 0 for m outside that range.
void JacobiElliptic(double u, double m, double& sn, double& cn, double& dn);

// The modulus k whose nome is q (0 < q < 1): 4 sqrt(q) (theta_2 / theta_3)^2
// written as the quotient of its two series; 0 for q = 0, 1 for q outside.
double EllipticModulusFromNome(double q);
