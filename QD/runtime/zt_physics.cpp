#include "QD/runtime/zt_physics.hpp"

#include <box2d/b2_world.h>

#include "QD/qd_project.hpp"

ZT_PHYSICS::ZT_PHYSICS(ZT_GAME* owner, QD_PROJECT& project)
    : Game(owner), Project(&project), m_gravityX(project.GRAVITYX / kPixelsPerMetre),
      m_gravityY(project.GRAVITYY / kPixelsPerMetre) {
    m_world = std::make_unique<b2World>(b2Vec2(m_gravityX, m_gravityY));
    m_world->SetContinuousPhysics(false);
}

ZT_PHYSICS::~ZT_PHYSICS() = default;

void ZT_PHYSICS::Step() {
    m_world->Step(kStep, Project->VELOCITYIT, Project->POSITIONIT);
}
