#pragma once

class CNumMatrix;

// The infix operators of expressions. Each turns left into the result, reads
// right, and is told whether the element-wise marker "?" stood before it.
// False means not computable for these operands.
using MatrixOperator = bool (*)(CNumMatrix& left, const CNumMatrix& right, bool marker);

bool OpAdd(CNumMatrix& left, const CNumMatrix& right, bool marker);
bool OpSubtract(CNumMatrix& left, const CNumMatrix& right, bool marker);
// Marked: element-wise product of equal shapes.
bool OpMultiply(CNumMatrix& left, const CNumMatrix& right, bool marker);
// Marked: element-wise quotient of equal shapes, or of a scalar by every
// element; a divisor below the smallest normal float in magnitude gives the
// largest double.
bool OpDivide(CNumMatrix& left, const CNumMatrix& right, bool marker);
// Floating remainder (sign of the dividend) by a non-zero scalar.
bool OpModulus(CNumMatrix& left, const CNumMatrix& right, bool marker);
// Marked: element-wise SafePow by a scalar or an equal shape; a scalar base is
// spread over the exponent's shape.
bool OpPower(CNumMatrix& left, const CNumMatrix& right, bool marker);
// The logical operators refuse the marker.
bool OpAnd(CNumMatrix& left, const CNumMatrix& right, bool marker);
bool OpOr(CNumMatrix& left, const CNumMatrix& right, bool marker);
// Comparisons of whole matrices, giving the scalar 1 or 0.
bool OpEqual(CNumMatrix& left, const CNumMatrix& right, bool marker);
bool OpNotEqual(CNumMatrix& left, const CNumMatrix& right, bool marker);
bool OpGreater(CNumMatrix& left, const CNumMatrix& right, bool marker);
bool OpLess(CNumMatrix& left, const CNumMatrix& right, bool marker);
bool OpGreaterOrEqual(CNumMatrix& left, const CNumMatrix& right, bool marker);
bool OpLessOrEqual(CNumMatrix& left, const CNumMatrix& right, bool marker);

// The same operators on two scalars: left becomes what the matrix form makes
// of 1 x 1 operands, and false falls on the same operands.
using ScalarOperator = bool (*)(double& left, double right, bool marker);

bool ScalarAdd(double& left, double right, bool marker);
bool ScalarSubtract(double& left, double right, bool marker);
bool ScalarMultiply(double& left, double right, bool marker);
bool ScalarDivide(double& left, double right, bool marker);
bool ScalarModulus(double& left, double right, bool marker);
bool ScalarPower(double& left, double right, bool marker);
bool ScalarAnd(double& left, double right, bool marker);
bool ScalarOr(double& left, double right, bool marker);
bool ScalarEqual(double& left, double right, bool marker);
bool ScalarNotEqual(double& left, double right, bool marker);
bool ScalarGreater(double& left, double right, bool marker);
bool ScalarLess(double& left, double right, bool marker);
bool ScalarGreaterOrEqual(double& left, double right, bool marker);
bool ScalarLessOrEqual(double& left, double right, bool marker);
