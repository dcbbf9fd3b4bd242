/*
 * Frees an element tree from the atoms up.
 */
#include "spu/spu_element.h"

#include "spu/spu_code.h"

SSPUElement::~SSPUElement() {
  // Members are destroyed after this body, so without these calls the children would outlive the
  // source's release.
  m_children.clear();
  m_pAtom.reset();
  if (m_pCode) m_pCode->ChangeUseCount(-1);
}
