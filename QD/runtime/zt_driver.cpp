#include "QD/runtime/zt_driver.hpp"

#include "QD/qd_font.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_script.hpp"
#include "QD/qd_sound.hpp"
#include "QD/runtime/zt_host.hpp"
#include "QD/runtime/zt_load.hpp"

ZT_DRIVER::~ZT_DRIVER() { End(); }

const QD_SHEET* ZT_DRIVER::FindInheritedSheet(const QD_SCRIPT* script, std::int32_t sheet, std::int32_t depth) {
    while (depth < kInheritDepth) {
        const QD_SCRIPT* at = script != nullptr ? script : m_root;
        if (at == nullptr) {
            return nullptr;
        }
        const QD_SHEET& candidate = at->sheets[static_cast<std::size_t>(sheet)];
        if (candidate.HasGate()) {
            return &candidate;
        }
        if (script == nullptr) {
            return nullptr;
        }
        script = script->inherited;
        ++depth;
    }
    if (script != nullptr && m_deepInheritance == 0) {
        m_deepInheritance = script->GUID;
    }
    return nullptr;
}

void ZT_DRIVER::InheritSheets(QD_PROJECT& project) {
    m_root = project.FindMngAs<QD_SCRIPT>(QD_GUID_ROOTSCRIPT);
    const QD_SCRIPT* defaultScript = project.DEFSCRIPT.Get<QD_SCRIPT>();
    for (QD_MNG* mng : project.managers) {
        auto* script = QD_MngCast<QD_SCRIPT>(mng);
        if (script == nullptr || script == defaultScript || script == m_root) {
            continue;
        }
        for (std::int32_t i = 0; i < QD_SCRIPT::kSheets; ++i) {
            QD_SHEET& sheet = script->sheets[static_cast<std::size_t>(i)];
            if (sheet.HasGate()) {
                continue;
            }
            // The parent is the INHERITANCE target, the root when there is none.
            const QD_SHEET* source = FindInheritedSheet(script->inherited, i, 0);
            if (source != nullptr && source != &sheet) {
                const bool autostart = sheet.AUTOSTART || source->AUTOSTART;
                sheet.Assign(*source);
                sheet.AUTOSTART = autostart;
            }
        }
        script->RebuildGates();
    }
}

bool ZT_DRIVER::Start(QD_PROJECT& project, ZT_HOST& host) {
    End();
    m_host = &host;
    m_deepInheritance = 0;
    project.Link();
    InheritSheets(project);
    // The game's fixed holdings first: the assets are refused around them, never the other way.
    hvn::LedgerCharge fixedHoldings;
    fixedHoldings.force(ZT_GAME::FixedHoldingBytes(project));
    // Every asset loads before the game and its saved rankings exist: an end asked meanwhile
    // stops here, with nothing read, so nothing can be saved over the player's file.
    bool ended = false;
    const auto load = [&](QD_MNG* asset) {
        if (asset == nullptr || ended) {
            return;
        }
        if (host.EndRequested()) {
            ended = true;
            return;
        }
        ZT_LoadAsset(*asset);
    };
    for (std::int32_t guid = QD_GUID_BUILTIN_LOWEST; guid <= QD_GUID_ROOTSCRIPT; ++guid) {
        load(project.FindMng(guid));
    }
    load(project.MAINLAYOUT.mng);
    load(project.SYSTEMFONT.mng);
    load(project.DEFSCRIPT.mng);
    load(project.DEBUGTAMA.mng);
    load(project.DEFEXPLOSION.mng);
    for (const QD_MNG_REF& sprite : project.sprites) {
        load(sprite.mng);
    }
    LoadSounds(project, host, ended);
    if (ended) {
        m_host = nullptr;
        return false;
    }
    m_game = std::make_unique<ZT_GAME>(project, std::move(fixedHoldings));
    m_game->host = &host;
    host.ScoreClear();
    m_game->hud.systemFont = project.SYSTEMFONT.Get<QD_FONT>();
    if (m_game->hud.systemFont == nullptr) {
        m_game->hud.systemFont = project.FindMngAs<QD_FONT>(QD_GUID_SYSTEMFONT);
    }
    m_game->scene.current = ZT_SCENE::Boot;
    for (QD_MNG* mng : project.managers) {
        if (auto* sound = QD_MngCast<QD_SOUND>(mng)) {
            m_game->sound.sounds.Add(sound);
        }
    }
    m_game->MakeSePlayers();
    host.ScoreLoad();
    for (ZT_FADE& fade : m_game->draw.fades) {
        fade = ZT_FADE{};
        fade.rect = {0, 0, project.SCREENW, project.SCREENH};
        fade.step = 1;
        fade.length = 1;
    }
    tickEnabled = true;
    accumulator = 0.0;
    m_game->step.rate = 1.0;
    // The colour-adjust shader is the shell's: its render sink makes it at the first screen pass.
    return true;
}

void ZT_DRIVER::Tick(bool allowed) {
    if (m_game == nullptr) {
        return;
    }
    ZT_GAME& game = *m_game;
    if (tickEnabled && allowed) {
        std::int32_t batch = game.step.gameSpeed * game.step.repeat;
        if (game.replay.replaying) {
            batch *= game.replay.speed;
        }
        accumulator += game.step.rate;
        if (accumulator > 0.9999) {
            accumulator -= 1.0;
            m_sections[2].start = std::chrono::steady_clock::now();
            for (std::int32_t i = 0; i < batch; ++i) {
                game.step.index = i;
                m_host->UpdateInput();
                game.Step();
            }
            EndSectionTimer(2);
        }
    }
    m_sections[1].start = std::chrono::steady_clock::now();
    m_host->DrawPlayArea(game);
    EndSectionTimer(1);
}

void ZT_DRIVER::EndSectionTimer(std::int32_t n) {
    if (n < 0 || n >= kSections) {
        return;
    }
    const ZT_SECTION_TIMER& section = m_sections[static_cast<std::size_t>(n)];
    AddSectionTime(n, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - section.start).count());
}

void ZT_DRIVER::AddSectionTime(std::int32_t n, double ms) {
    if (n < 0 || n >= kSections) {
        return;
    }
    ZT_SECTION_TIMER& section = m_sections[static_cast<std::size_t>(n)];
    section.lastMs = ms;
    section.sumMs += ms;
}

// The sounds are many small files: all are asked for first, so that their reads queue in the
// archive loader, which serves them oldest first, then each is finished in turn once its bytes are
// in. Their decoding follows once the game exists (ZT_GAME::MakeSePlayers).
void ZT_DRIVER::LoadSounds(QD_PROJECT& project, ZT_HOST& host, bool& ended) {
    for (QD_MNG* mng : project.managers) {
        auto* sound = QD_MngCast<QD_SOUND>(mng);
        if (sound == nullptr || ended) {
            continue;
        }
        if (host.EndRequested()) {
            ended = true;
            return;
        }
        sound->Acquire();
        m_sounds.push_back(sound);
    }
    for (QD_SOUND* sound : m_sounds) {
        if (host.EndRequested()) {
            ended = true;
            return;
        }
        ZT_FinishLoad(*sound);
    }
}

void ZT_DRIVER::ReleaseSounds() {
    for (QD_SOUND* sound : m_sounds) {
        sound->Release();
    }
    m_sounds.clear();
}

void ZT_DRIVER::End() {
    tickEnabled = false;
    if (m_game == nullptr) {
        // A start that stopped for an end request made no game, but may have asked for sounds.
        ReleaseSounds();
        m_host = nullptr;
        return;
    }
    if (m_game->replay.replaying) {
        if (m_game->vars.reservedBackedUp) {
            m_game->vars.reservedData = m_game->vars.reservedBackup;
            m_game->vars.reservedBackedUp = false;
        }
        m_host->TraceSetMode(0);
    }
    m_host->ScoreSave();
    m_game->EndStage();
    m_game->StopAllSe();
    m_game->PlayBgm(nullptr, 0, 0, 0, 0);
    m_game.reset();
    // The voices went with the game; a next start reads the sounds' files again.
    ReleaseSounds();
    m_host = nullptr;
}

// Never destroyed: at exit the host it would end the game through may be gone already.
ZT_DRIVER& ZT_ProcessDriver() {
    static auto* driver = new ZT_DRIVER;
    return *driver;
}

void GameTick(bool allowed) { ZT_ProcessDriver().Tick(allowed); }
void GameAddFrameTime(double ms) { ZT_ProcessDriver().AddSectionTime(ZT_DRIVER::kFrameSection, ms); }
const ZT_SECTION_TIMER& GameSection(std::int32_t n) { return ZT_ProcessDriver().Section(n); }
ZT_GAME* ZT_CurrentGame() noexcept { return ZT_ProcessDriver().Game(); }
