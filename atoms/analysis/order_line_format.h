#pragma once

// The output formats of the order spectrum atoms: what one order line with
// real (cosine) part re and imaginary (sine) part im becomes in the outputs
// WC and WS. The magnitude is the line's amplitude or, for the atoms that
// report power, its square; a phase is kept only while the magnitude lies
// within the gate, else the substitute takes its place. ph' is the phase of
// the line turned by the reference phi.
//
//   type  WC                 WS
//   1     magnitude          gated phase
//   2     re                 0
//   3     im                 0
//   4     magnitude          0
//   5     gated phase        0
//   6     magnitude          gated ph'
//   7     level in dB        gated phase
//   8     level in dB        gated ph'
//   9     gated ph'          0
//   10    as 1               as 1
//   else  re                 im
struct SOrderLineFormat {
  int m_nType = 0;
  bool m_bPower = false;  // magnitude re^2 + im^2, level 10 log10; else sqrt, 20 log10
  double m_gateLow = 0.0, m_gateHigh = 1.0;
  double m_substitute = 0.0;
};

void FormatOrderLine(const SOrderLineFormat& format, double re, double im, double phi, double* wc, double* ws);
