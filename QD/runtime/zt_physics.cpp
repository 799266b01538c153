#include "QD/runtime/zt_physics.hpp"

#include <box2d/b2_body.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>
#include <box2d/b2_world_callbacks.h>

#include <algorithm>

#include "QD/qd_archive_log.hpp"
#include "QD/qd_project.hpp"
#include "QD/runtime/zt_body.hpp"
#include "QD/runtime/zt_game.hpp"

namespace {

// Box2D asks it for every new pair of fixtures that may touch (AddPair, after the bodies' own test)
// and again for a contact whose fixtures were refiltered (Collide). The world's count does not yet
// hold the contact asked for.
class BudgetFilter final : public b2ContactFilter {
public:
    explicit BudgetFilter(ZT_GAME* game) : m_game(game) {}

    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
        if (!b2ContactFilter::ShouldCollide(a, b)) {
            return false;
        }
        if (m_game == nullptr) {
            return true;
        }
        ZT_RUN_BUDGET& budget = m_game->budget;
        if (budget.ContactFits(a->GetBody()->GetWorld()->GetContactCount()) || Exists(*a, *b)) {
            return true;
        }
        budget.RefuseContact();
        return false;
    }

private:
    // A refiltered contact the world holds is kept: only new ones are refused. Walked only when
    // the budget is full, along a list AddPair has just walked for the same pair.
    static bool Exists(const b2Fixture& a, const b2Fixture& b) {
        for (const b2ContactEdge* e = a.GetBody()->GetContactList(); e != nullptr; e = e->next) {
            const b2Contact& c = *e->contact;
            if ((c.GetFixtureA() == &a && c.GetFixtureB() == &b) || (c.GetFixtureA() == &b && c.GetFixtureB() == &a)) {
                return true;
            }
        }
        return false;
    }

    ZT_GAME* m_game;
};

} // namespace

ZT_PHYSICS::ZT_PHYSICS(ZT_GAME* owner, QD_PROJECT& project)
    : Game(owner), Project(&project), m_velocityIterations(VelocityIterations(project)),
      m_positionIterations(PositionIterations(project)) {
    const float gravityX = ZT_BODY::UsableCoefficient(project.GRAVITYX, true);
    const float gravityY = ZT_BODY::UsableCoefficient(project.GRAVITYY, true);
    if (!(gravityX == project.GRAVITYX && gravityY == project.GRAVITYY)) {
        QD_LogArchive(hvn::LogKind::Warning, "A world gravity outside -1e6 to 1e6 is brought into that range");
    }
    if (m_velocityIterations != project.VELOCITYIT || m_positionIterations != project.POSITIONIT) {
        QD_LogArchive(hvn::LogKind::Warning, "The physics iteration counts are brought into 0 to 100");
    }
    m_gravityX = gravityX / kPixelsPerMetre;
    m_gravityY = gravityY / kPixelsPerMetre;
    m_filter = std::make_unique<BudgetFilter>(owner);
    m_world = std::make_unique<b2World>(b2Vec2(m_gravityX, m_gravityY));
    m_world->SetContinuousPhysics(false);
    m_world->SetContactFilter(m_filter.get());
}

ZT_PHYSICS::~ZT_PHYSICS() = default;

std::int32_t ZT_PHYSICS::VelocityIterations(const QD_PROJECT& project) noexcept {
    return std::clamp(project.VELOCITYIT, 0, kMaxIterations);
}

std::int32_t ZT_PHYSICS::PositionIterations(const QD_PROJECT& project) noexcept {
    return std::clamp(project.POSITIONIT, 0, kMaxIterations);
}

void ZT_PHYSICS::Step() {
    m_refiltered = 0;
    const bool asked = m_filtersAsked;
    m_filtersAsked = false;
    if (asked && Game != nullptr) {
        for (ZT_OBJECT* o : Game->lists.objects) {
            if (o->Body != nullptr) {
                m_refiltered += o->Body->ApplyFilter();
            }
        }
    }
    m_world->Step(kStep, m_velocityIterations, m_positionIterations);
    if (Game != nullptr) {
        Game->budget.NewStep(); // the listings charged for this step were done by it
        Game->budget.SetContacts(m_world->GetContactCount());
    }
    ++m_steps;
}
