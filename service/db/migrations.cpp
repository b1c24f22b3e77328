#include "migrations.h"

namespace lg::service {

// Types and statements common to SQLite and PostgreSQL: TEXT, BIGINT, DOUBLE PRECISION; times are
// ISO 8601 UTC texts ("2026-03-05T14:07:09.123Z"), which sort as times.
const QList<Migration>& migrations() {
    static const QList<Migration> all{
        {1,
         {
             "CREATE TABLE accounts (id TEXT PRIMARY KEY, created_at TEXT NOT NULL, courses TEXT NOT NULL)",
             "CREATE TABLE devices (token_hash TEXT PRIMARY KEY, account_id TEXT NOT NULL REFERENCES accounts(id) "
             "ON DELETE CASCADE, created_at TEXT NOT NULL)",
             "CREATE INDEX devices_account ON devices (account_id)",
             // Shared deck cards (owner NULL) and the users' own cards (owner = account).
             "CREATE TABLE cards (id TEXT PRIMARY KEY, course TEXT NOT NULL, unit TEXT, position BIGINT NOT NULL, "
             "freq BIGINT NOT NULL, term TEXT NOT NULL, data TEXT NOT NULL, owner TEXT REFERENCES accounts(id) ON "
             "DELETE CASCADE, created_at TEXT NOT NULL)",
             "CREATE INDEX cards_course ON cards (course, owner, position)",
             // One row per (account, card) once the card has been seen: the scheduler's memory state.
             "CREATE TABLE schedule (account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE CASCADE, card_id "
             "TEXT NOT NULL, due TEXT NOT NULL, stability DOUBLE PRECISION NOT NULL, difficulty DOUBLE PRECISION NOT "
             "NULL, reps BIGINT NOT NULL, lapses BIGINT NOT NULL, state BIGINT NOT NULL, last_review TEXT, "
             "PRIMARY KEY (account_id, card_id))",
             "CREATE INDEX schedule_due ON schedule (account_id, due)",
             // Every answer is kept, with the state before and after, for statistics and later fitting.
             // client_at is the answer's local time on the device: a replayed answer carries the same.
             "CREATE TABLE answers (id TEXT PRIMARY KEY, account_id TEXT NOT NULL REFERENCES accounts(id) ON DELETE "
             "CASCADE, device_hash TEXT NOT NULL, card_id TEXT NOT NULL, grade BIGINT NOT NULL, exercise TEXT NOT "
             "NULL, answered_at TEXT NOT NULL, client_at TEXT, state_before TEXT, state_after TEXT NOT NULL, due "
             "TEXT NOT NULL)",
             "CREATE UNIQUE INDEX answers_replay ON answers (device_hash, card_id, client_at)",
             "CREATE INDEX answers_account ON answers (account_id, answered_at)",
             "CREATE TABLE quota (device_hash TEXT NOT NULL, day TEXT NOT NULL, kind TEXT NOT NULL, used BIGINT "
             "NOT NULL, PRIMARY KEY (device_hash, day, kind))",
             // Which version of each course's authored deck was imported.
             "CREATE TABLE deck_imports (course TEXT PRIMARY KEY, digest TEXT NOT NULL, imported_at TEXT NOT NULL)",
         }},
        {2,
         {
             // A card dropped from the authored deck leaves /api/deck but keeps its schedule and answers.
             "ALTER TABLE cards ADD COLUMN retired BIGINT NOT NULL DEFAULT 0",
             // The next new card in teaching order, of the whole course or of one set, found from the
             // index alone: each candidate is checked against the schedule without reading its row.
             "CREATE INDEX cards_teaching ON cards (course, retired, owner, position, id)",
             "CREATE INDEX cards_unit ON cards (course, unit, retired, owner, position, id)",
             // Where a learning or relearning card stands in its short steps.
             "ALTER TABLE schedule ADD COLUMN step BIGINT NOT NULL DEFAULT 0",
             // The card's state before the answer (0 new … 3 relearning): retention counts review answers.
             "ALTER TABLE answers ADD COLUMN prior_state BIGINT",
             // The card's course, so statistics per course need no join with the cards.
             "ALTER TABLE answers ADD COLUMN course TEXT",
             "UPDATE answers SET course = (SELECT c.course FROM cards c WHERE c.id = answers.card_id)",
             // Statistics read a learner's answers from this index alone.
             "DROP INDEX answers_account",
             "CREATE INDEX answers_account ON answers (account_id, answered_at, course, exercise, grade, "
             "prior_state)",
         }},
        {3,
         {
             // The news feeds the service reads, with the validators of their last good answer.
             "CREATE TABLE news_feeds (url TEXT PRIMARY KEY, title TEXT NOT NULL, etag TEXT NOT NULL, last_modified "
             "TEXT NOT NULL, fetched_at TEXT NOT NULL, good_at TEXT, last_error TEXT)",
             // Their items, kept when a later fetch fails; dated by the feed, or when first seen.
             "CREATE TABLE news_items (feed_url TEXT NOT NULL, guid TEXT NOT NULL, id TEXT NOT NULL, title TEXT NOT "
             "NULL, link TEXT NOT NULL, body TEXT NOT NULL, dated TEXT NOT NULL, seen_at TEXT NOT NULL, PRIMARY KEY "
             "(feed_url, guid))",
             "CREATE INDEX news_items_dated ON news_items (dated)",
             "CREATE INDEX news_items_id ON news_items (id)",
             // The day's bulletin per level and gloss language, the same for every process.
             "CREATE TABLE news_bulletins (day TEXT NOT NULL, level TEXT NOT NULL, language TEXT NOT NULL, kind TEXT "
             "NOT NULL, body TEXT NOT NULL, made_at TEXT NOT NULL, PRIMARY KEY (day, level, language))",
         }},
        {4,
         {
             // The coach's open scene, one per device: where the conversation stands and what the recap
             // tells. Every process serving the device reads and writes it; `version` grows with each
             // write, so a turn taken elsewhere meanwhile is noticed instead of overwritten.
             // achieved: JSON list of "turn/intent"; corrections: JSON list of {"wrong", "right"}.
             "CREATE TABLE coach_scenes (device_hash TEXT PRIMARY KEY, account_id TEXT NOT NULL REFERENCES "
             "accounts(id) ON DELETE CASCADE, course TEXT NOT NULL, scene TEXT NOT NULL, turn TEXT NOT NULL, pace "
             "TEXT NOT NULL, started_at TEXT NOT NULL, updated_at TEXT NOT NULL, learner_turns BIGINT NOT NULL, "
             "achieved TEXT NOT NULL, corrections TEXT NOT NULL, version BIGINT NOT NULL)",
             "CREATE INDEX coach_scenes_account ON coach_scenes (account_id)",
         }},
    };
    return all;
}

} // namespace lg::service
