// The Portuguese and Russian interface tables: the same keys, every one translated, and written the way
// a Portuguese or Russian reader expects.

#include "core/l10n/l10n.h"
#include "core/l10n/table_rows.h"

#include <QRegularExpression>
#include <QSet>
#include <QtTest>

using namespace lg;
using namespace Qt::StringLiterals;

namespace {

// Every English text the interface sends through t(). Written out here on purpose rather than taken
// from the tables, so that a key mistyped in a table (a hyphen for a dash, "..." for "…") shows up as
// missing instead of passing unnoticed.
const char16_t* const kKeys[] = {
    u"The text was too long: it ends at the last whole word that fits.",
    u"cut at a whole word",
    u"No program could open the link",
    u"The share of this text's words to learn that you have learned or have in your deck. Names, "
    u"numbers and small words such as \"de\" or \"o\" are not counted.",
    u"A newer version is available",
    u"Meanings in",
    u"The server took too long",
    u"No entry for",
    u"and the word is not in the offline dictionary",
    u"showing the offline article",
    u"The server took too long — the article can be retried.",
    u"Swap",
    u"Translated the first",
    u"of",
    u"characters",
    u"Open the whole text in the reader",
    u"The free server allowance is used up for today — back after midnight UTC. The dictionary and "
    u"downloaded packs keep working.",
    u"works with no connection afterwards",
    u"Not now",
    u"Russian in any case form, offline: «кошкой» finds «кошка».",
    u"Add Russian word forms ({size} MB)",
    u"{count} more headwords with Portuguese and Russian, offline.",
    u"Add the English dictionary ({size} MB)",
    u"feminine",
    u"Coach",
    u"No connection",
    u"Not paired — send /link to the bot",
    u"Studying cards",
    u"The coach",
    u"Answer in English…",
    u"Microphone access is off for Lingrove.",
    u"Scene closed.",
    u"Listen (hold for slow)",
    u"No article for this card yet.",
    u"No connection — the article needs one the first time.",
    u"Nothing to add for this one.",
    u"A card every few minutes during your study window",
    u"Coach (app)",
    u"Typed answer",
    u"Already in your deck, waiting to come round.",
    u"Daily free limit reached — try again tomorrow.",
    u"No text found in that picture.",
    u"Photograph a notice",
    u"Read text from a picture",
    u"You have already learned this one.",
    u"Flip the card and grade yourself on all four buttons",
    u"Not paired",
    u"Pick the right meaning — fast, one-handed",
    u"Pair the device first (Settings)",
    u"Reading a photo needs a connection.",
    u"Every feature, and where it works",
    u"Voice practice and cards in chat",
    u"What is stored, and where",
    u"Today in Madeira, at your level",
    u"Already speak some? Start at A2, B1 or B2",
    u"Everything you added, and when it comes back",
    u"Your own word, your own translation",
    u"Paste a real text, see what you already know",
    u"Spacing, pairing, offline",
    u"Switch between dark and light",
    u"Share Lingrove",
    u"Send the site to a friend",
    u"The studio behind Lingrove",
    u"Two clients, one deck",
    u"Cards come back exactly when you are about to forget them. Missing a day is not a failure — the "
    u"schedule absorbs it.",
    u"The app and the Telegram bot sit on the same database. Start a card here, finish it in chat.",
    u"The deck and its audio live on this computer. Answers given without a connection queue up and sync later.",
    u"Scheduled on this device, not pushed from a server — they work in airplane mode.",
    u"A sentence you met it in",
    u"Add to my deck",
    u"Adding…",
    u"Already in your deck",
    u"From the bulletin of",
    u"Large",
    u"Largest",
    u"Learn these words",
    u"News",
    u"Nothing here yet. Add a word from its dictionary article, paste a text into the reader, or use + on "
    u"the cards screen.",
    u"Nothing matches that.",
    u"Paired",
    u"Portuguese",
    u"Save for later",
    u"Saving…",
    u"Search a phrase",
    u"Small",
    u"Text size",
    u"That code was not accepted — send /link again",
    u"The bulletin needs a connection.",
    u"The coach needs a connection.",
    u"The deck has not been downloaded yet.",
    u"The deck is not on this device yet. Search still works — it asks the server.",
    u"The reader needs a connection.",
    u"The sentence stream needs a connection.",
    u"Translate from a photo",
    u"What it means to you",
    u"Written from the headlines of",
    u"You already have all of those",
    u"Your own words, kept apart from the taught deck and scheduled the same way.",
    u"answered",
    u"days",
    u"in",
    u"Refresh",
    u"Camera unavailable",
    u"Could not attach",
    u"English",
    u"Time for a card",
    u"due now",
    u"not answered yet",
    u"tomorrow",
    u"weeks",
    u"who said it, when, why it matters",
    u"O empreiteiro vem na segunda.",
    u"o empreiteiro",
    u"the builder running the works",
    u"Learning this",
    u"What does it mean?",
    u"How do you say it?",
    u"Listen and choose the meaning",
    u"Slow & simple",
    u"Normal",
    u"Street",
    u"This needs a deck to work with. Start one here, or bring the one you already have in Telegram.",
    u"A card now and then",
    u"Add a picture to remember it",
    u"Added — it comes back for review",
    u"All sets",
    u"Audio cache",
    u"Clear",
    u"Come back later, or browse the dictionary. Resting between reviews is how spacing works.",
    u"Courses",
    u"Deck",
    u"Deck synced",
    u"Dictionary data: Wiktionary (CC BY-SA 4.0). Frequency: OpenSubtitles via FrequencyWords (CC BY-SA "
    u"4.0).",
    u"Download the deck",
    u"End",
    u"European Portuguese only. No subscriptions, no ads, no streaks.\nVoice practice lives in the bot: send "
    u"/talk.",
    u"European Portuguese, and English on the side. No subscriptions, no ads, no streaks to break.",
    u"Everything you added yourself",
    u"Four options",
    u"Got it",
    u"How it works",
    u"I have a code from the bot",
    u"Island news",
    u"Learn this word",
    u"Level",
    u"Light theme",
    u"Listen",
    u"Made in Madeira 🌿 · v1.0.0",
    u"Meanings, examples and collocations →",
    u"More",
    u"My words",
    u"New card",
    u"Next",
    u"No email, no password, either way.",
    u"Nothing due right now",
    u"Open the bot",
    u"Pair",
    u"Pairing code",
    u"Lingrove",
    u"Paste real Portuguese — a notice from your building, a letter, an article. Every word gets a gloss, "
    u"and the ones you already know stop standing out.",
    u"Pick a situation and talk your way through it. Mistakes get corrected as you go, and the scene ends "
    u"with a recap.",
    u"RECENTLY OPENED",
    u"Read it",
    u"Read the article",
    u"Remove",
    u"Replace",
    u"Scheduled on this device — works offline, ignores Telegram",
    u"See the list",
    u"Send /link to the bot and paste the code it replies with.",
    u"Show answer",
    u"Start here",
    u"Study which set?",
    u"Summaries from Wikipedia, CC BY-SA.",
    u"Sync",
    u"Tatoeba · CC-BY",
    u"The scheduler decides, which is usually right",
    u"Words worth keeping",
    u"Writing the article…",
    u"Your deck is ready",
    u"new",
    u"optional",
    u"Recap",
    u"Pace",
    u"Scenes",
    u"Device",
    u"Reminders",
    u"From",
    u"Until",
    u"Study",
    u"Offline",
    u"Appearance",
    u"Portugal vs Brazil",
    u"Recent",
    u"Collocations",
    u"Wikipedia",
    u"Search word, meaning or tag",
    u"Learned",
    u"Due now",
    u"Retention",
    u"Vocabulary",
    u"Listening",
    u"Production",
    u"The load ahead",
    u"CIPLE readiness",
    u"By exercise",
    u"Keeps slipping",
    u"Units",
    u"No numbers yet — they need a connection the first time.",
    u"Knowing Thursday is heavy is actionable. Knowing you studied 41 days running is not.",
    u"Cards you keep failing. Usually the card is badly made, not you — a word with two meanings, or a "
    u"translation too vague to aim at.",
    u"A proxy, not a prediction. A dash means that side has not been measured yet — which is not the same as "
    u"zero.",
    u"No unit data yet — answer a few cards first.",
    u"Word → meaning (app)",
    u"Meaning → word (app)",
    u"Listen and choose (app)",
    u"Word → meaning",
    u"Meaning → word",
    u"Listen and choose",
    u"Dictation",
    u"Fill the gap",
    u"Grammar drill",
    u"Pronunciation",
    u"AI Coach",
    u"Cards",
    u"Translate",
    u"Dictionary",
    u"Verbs",
    u"Progress",
    u"Settings",
    u"Auto",
    u"Type a phrase in either language…",
    u"Translating…",
    u"Corrections",
    u"Literal",
    u"Note",
    u"Said differently in Brazil",
    u"Add to deck",
    u"Added",
    u"History",
    u"Phrasebook",
    u"all phrases",
    u"Phrases people actually say — click one to see it in full.",
    u"Search…",
    u"Nothing matches.",
    u"Deck not synced yet — pull to refresh on Cards.",
    u"Not in the deck or the dictionary.",
    u"Not in the deck or the offline dictionary, and the server did not answer.",
    u"Not taught by the deck — found in the dictionary:",
    u"Recently opened",
    u"cards",
    u"No verb matches.",
    u"Past",
    u"Present",
    u"Future",
    u"Conjugation",
    u"Verb forms",
    u"Indicative",
    u"Subjunctive",
    u"Other",
    u"now, and general truths: agora, hoje",
    u"finished, at a point: ontem, no ano passado",
    u"finished, at a point: ontem",
    u"ongoing or habitual back then",
    u"ongoing or habitual back then: antigamente",
    u"repetition reaching now: ultimamente tenho falado",
    u"earlier than another past moment",
    u"after que, talvez, espero que…",
    u"after se: se eu tivesse…",
    u"after quando, se, assim que — very pt-PT",
    u"would: eu gostaria, seria melhor",
    u"telling someone to do it",
    u"the spoken future: vou falar amanhã",
    u"will — mostly written and formal",
    u"will: amanhã, para o ano",
    u"Grammar",
    u"Examples",
    u"Meanings",
    u"Synonyms",
    u"In literature",
    u"From real texts",
    u"In the dictionary",
    u"Offline dictionaries",
    u"Downloaded packs answer even with no connection.",
    u"Portuguese dictionary",
    u"English dictionary",
    u"Example sentences",
    u"Russian word forms",
    u"meanings",
    u"Scene complete — you handled it.",
    u"Go over the mistakes",
    u"Add the new words to my deck",
    u"Added to your deck",
    u"Nothing new to add.",
    u"Pair the device first",
    u"Starting level",
    u"Skip what you already know — the words come back later to be checked",
    u"Where do we start?",
    u"Nothing is lost. Skipped words are booked as known and come back over the following weeks, so a level "
    u"you claim still gets checked.",
    u"words booked as known",
    u"starting from the top",
    u"Already speak some Portuguese?",
    u"Start further in and skip the words you already have. You can change this later in Settings.",
    u"Choose my level",
    u"Start from scratch",
    u"from the very beginning",
    u"I know the basics",
    u"I get by day to day",
    u"I just want the gaps",
    u"On this device",
    u"Cards, coach, reader, translator, dictionary and verbs — and it keeps working with the network down.",
    u"Telegram bot",
    u"The website",
    u"Everything the app has, in a browser, with nothing to install.",
    u"Chrome and Safari",
    u"Select a word on any page and the answer appears beside it, without leaving what you were reading.",
    u"The system translator",
    u"Set Lingrove as the default translation app and selecting text anywhere on the device answers in "
    u"European Portuguese.",
    u"Translator",
    u"Google and DeepL answer in Brazilian Portuguese by default. Living in Portugal, that is the wrong "
    u"language in small, constant ways.",
    u"European Portuguese, always",
    u"Every word a Brazilian would say differently is flagged: autocarro, not ônibus.",
    u"A dictionary, not just a translation",
    u"For a word you also get its meanings, the synonyms you could use instead, and the opposites marked ≠.",
    u"Your mistakes, named",
    u"Typos and grammar slips are fixed openly, with the reason — never silently.",
    u"Register",
    u"It says when a phrase is formal or blunt, which is how “please” turns into an order without you "
    u"noticing.",
    u"Photo translation",
    u"Point the camera at a menu, a sign or a letter.",
    u"A word met once is a word forgotten. The scheduler decides when you see it again.",
    u"Spaced repetition",
    u"Each answer moves the card forward or back. Nothing to configure.",
    u"Start where you are",
    u"Settings → Starting level: pick A2, B1 or B2 and the easy end is booked as known.",
    u"Seven kinds of exercise",
    u"Recognise, type it out, fill the gap, dictation, grammar drills, minimal pairs, and saying it aloud.",
    u"Pronunciation checked",
    u"Say the word; it is transcribed and compared with what you were asked for.",
    u"Skip what you know",
    u"One tap on any card, or drop a whole topic at once.",
    u"AI coach",
    u"Reading a language is not speaking it. This is the part that makes you talk before it matters.",
    u"Fifteen real scenes",
    u"The café, the bank, the doctor, AIMA, the landlord — each with a role that behaves the way that person "
    u"actually behaves.",
    u"You speak, it answers",
    u"Say your line; it replies in a real voice.",
    u"Scenes end",
    u"When the business is done it is done, and then you get every mistake you made.",
    u"Reader",
    u"The words worth learning are the ones in front of you, not the ones on a list.",
    u"Paste anything",
    u"An article, an email from the landlord, a menu.",
    u"It becomes a deck",
    u"The words you do not know yet are collected into cards, each with the sentence you met it in.",
    u"Tap any word",
    u"The dictionary article, examples and pronunciation, without leaving the text.",
    u"Dictionary and verbs",
    u"Portuguese verbs are where beginners drown.",
    u"Every tense, laid out",
    u"Including the simplified future people actually use.",
    u"Real sentences",
    u"Examples from a human corpus, not invented ones.",
    u"Madeiran words",
    u"semilha for batata, horário for the bus — what you hear here, with the mainland equivalent beside it.",
    u"The whole deck — a full session with the radio off.",
    u"Pronunciation audio, once each word has been heard the first time.",
    u"The dictionary, if you install a pack: lookups and examples with no network at all.",
    u"Your answers — queued and synced by themselves when signal returns.",
    u"Reminders, scheduled by the phone itself.",
    u"The translator, and lookups beyond your installed packs.",
    u"The coach — it listens and answers in a voice.",
    u"Turning a text into a deck.",
    u"What Lingrove does",
    u"A free European Portuguese tutor, for people who live where it is spoken. Everything below is included "
    u"— there is no paid tier to unlock.",
    u"Where it works",
    u"With no signal",
    u"Works offline",
    u"Needs a connection",
    u"What it will never do",
    u"Charge for anything. No subscription, no premium tier, nothing locked.",
    u"Ask for an account. No email, no password — your progress belongs to your device.",
    u"Shame you for missing days. There are no streaks to break.",
    u"Keep your data from you. The privacy page says what is stored where, and Settings deletes all of it.",
    u"Open the Telegram bot",
    u"The same page on the website",
    u"The translator stumbled. Click Translate again.",
    u"More languages",
    u"Type Portuguese or English…",
    u"Delete my account",
    u"Your profile, review history and the cards you added are removed from the server. The shared deck "
    u"stays. This cannot be undone.",
    u"Delete",
    u"Account deleted",
    u"Looks like",
    u"Search in",
    u"verb form",
    u"plural",
    u"closest spelling",
    u"Sentences",
    u"Sentence practice — endless cloze from real texts",
    u"Real sentences, one gap each. Type the missing word — accents optional.",
    u"The missing word…",
    u"Right!",
    u"It was",
    u"Check",
    u"Next sentence",
    u"Longer text? Read it word by word instead",
    u"Open this text in the reader — word by word",
    u"installed",
    u"offline",
    u"Download",
    u"Download failed — check the connection.",
    u"pre-1911 spelling",
    u"Brazilian usage",
    u"Language",
    u"Interface & translations",
    u"Notifications",
    u"Working hours",
    u"Every",
    u"minutes",
    u"Look up",
    u"Close",
    u"Cancel",
    u"Save",
    u"Retry",
    u"Loading…",
    u"Copied",
    u"now",
    u"Found in meanings:",
    u"Recording… click the mic again to stop.",
    u"Type your reply — or click the mic, speak, and check the transcript before sending.",
    u"A form, not an infinitive — it belongs to:",
    u"«{verb}» is not a verb we can conjugate.",
    u"The server did not answer, so the verb cannot be conjugated now.",
    u"The verb list needs the server, which did not answer.",
    u"Infinitives starting with «{query}»:",
    u"Paste",
    u"Paste and translate",
    u"Photograph a sign or a menu",
    u"Pick a picture from the gallery",
    // The line about the bot in other people's chats, worded by us.
    u"A card now and then during the day, and any phrase translated — even in other people's chats: type "
    u"@LingroveBot and the phrase.",
    u"{n} % known",
    u"Send",
    u"Answer by voice",
};

// Texts the desktop program adds beyond the list above (drawer rows, routes).
const char16_t* const kDesktopKeys[] = {u"Website", u"Privacy", u"Theme", u"Contact", u"Coming soon", u"Back"};
// The pairing prompt while the keychain does not give the device token.
const char16_t* const kKeychainKeys[] = {
    u"The keychain is not answering, so this device's link cannot be read yet — trying again…"};

// Texts of the Progress page, the Settings page and of the fixes a newcomer asked for, kept apart so
// work on them in parallel merges cleanly.
const QStringList kProgressKeys = {
    u"Saved numbers — no connection"_s,
    u"{n} answers"_s,
    u"1 answer"_s,
    u"{pt} pt + {en} en in the deck"_s,
    u"{n} drills"_s,
    u"1 drill"_s,
    u"{learned} of {target} A2 words"_s,
    u"Study days"_s,
    u"Answers per day over the last 12 weeks — the deeper the colour, the more."_s,
    u"{date} · {n} answers"_s,
    u"{date} · 1 answer"_s,
};
const QStringList kSettingsKeys = {
    u"The deck could not be synced — no connection. The stored deck is still used."_s,
    u"European Portuguese only. No subscriptions, no ads, no streaks.\nConversation practice lives on the Coach page."_s,
};
const QStringList kWordsFixKeys = {
    u"in {count} min"_s,
    u"in {count} h"_s,
    u"No connection to the Lingrove service."_s,
    u"The Lingrove service took too long to answer. Check the connection and try again."_s,
    u"The Lingrove service sent an answer too large to read."_s,
    u"The Lingrove service is not answering right now. Try again in a moment."_s,
    u"The Lingrove service could not handle this request (HTTP {count})."_s,
    u"The translator needs a connection."_s,
    u"Edit"_s,
    u"Edit card"_s,
    u"Save changes"_s,
    u"Changes saved"_s,
    u"Delete this card?"_s,
    u"It leaves your list and your study. Its answers stay in your statistics."_s,
    u"Card deleted. Its answers stay in your statistics."_s,
    u"In your deck"_s,
    u"No article for this word."_s,
    u"Your words are still studied on the Cards page from this computer."_s,
    u"The form keeps your text for another try."_s,
    u"The sound could not be played. Check this computer's sound output, or the connection for a word not heard "
    u"before."_s,
    u"No connection to the Lingrove service. {count} answers wait on this computer and are sent when it is back."_s,
    u"No connection to the Lingrove service. Cards come from this computer; your answers are saved and sent later."_s,
};
const QStringList kShellFixKeys = {
    u"Scheduled on this computer — works offline"_s,
    u"One deck, on this computer"_s,
    u"The Lingrove service on this computer keeps your schedule and answers; the window keeps a copy to study from when the service is not running."_s,
    u"{learned} learned · {started} started · {total} cards"_s,
    u"The number and the full bar are the cards learned; the lighter bar, the cards started. A unit opens once 70 % of the one before it is started."_s,
    u"Unpair this computer?"_s,
    u"Your progress stays with the Lingrove service. Pairing again needs a new code from lingrove-service link-code."_s,
    u"Your progress stays with the Lingrove service. Pairing again needs a new code: send /link to the bot."_s,
    u"Reminders begin once this computer is paired."_s,
    u"This device is not linked — choose Start here on the Cards page, or enter a code from lingrove-service link-code"_s,
    u"the service is not available, try again"_s,
    u"the conjugation engine is not available"_s,
    u"the card is being answered elsewhere, try again"_s,
    u"speech is unavailable right now, try again later"_s,
    u"speech is busy, try again in a moment"_s,
    u"There is no news to tell today."_s,
    u"no such card of yours"_s,
    u"no article for this word"_s,
    u"The dictionary could not be saved on this computer."_s,
    u"The Lingrove service does not offer this dictionary."_s,
    u"Not paired — choose Start here on the Cards page"_s,
    u"This needs a deck to work with. Start one here, or link this computer to a deck you already have with a code from lingrove-service link-code."_s,
    u"I have a link code"_s,
    u"Run lingrove-service link-code on this computer and paste the code it prints."_s,
    u"That code was not accepted — make a new one with lingrove-service link-code"_s,
    u"up to the {size} most frequent words — {count} cards in this deck"_s,
    u"up to the {size} most frequent words"_s,
    u"Choose a photo of a menu, a sign or a letter."_s,
    u"Three kinds of card"_s,
    u"Recognise the word, recall it from its meaning, or catch it by ear — and a drill of real sentences with one word missing."_s,
    u"Choose what to study"_s,
    u"Pick a set — numbers, grammar, your own words — or let the scheduler decide."_s,
    u"Click any word"_s,
    u"Reminders, scheduled by this computer itself."_s,
    u"Lingrove's own sentences"_s,
    u"Dictionary data: FreeDict, apertium and Debian's word lists (Natura project, hunspell), under GPL-2+, CC BY-SA 3.0 and their own licences. Course decks, example sentences and word frequencies: our own."_s,
    u"Basics"_s,
    u"Phrases"_s,
    u"Numbers"_s,
    u"Time"_s,
    u"Food"_s,
    u"Adjectives"_s,
    u"Family"_s,
    u"Home"_s,
    u"City"_s,
    u"Bureaucracy"_s,
    u"Work"_s,
    u"Madeira"_s,
    u"Fado"_s,
    u"Acronyms"_s,
    u"Reference"_s,
    u"Nature"_s,
    u"Clothes"_s,
    u"Body"_s,
    u"Places"_s,
    u"Feelings"_s,
    u"Adverbs"_s,
    u"Linking words"_s,
    u"Meetings"_s,
    u"Writing"_s,
    u"Small talk"_s,
    u"Data"_s,
    u"Money"_s,
    u"Everyday life"_s,
    u"noun"_s,
    u"verb"_s,
    u"phrase"_s,
    u"adj"_s,
    u"adv"_s,
    u"abbr"_s,
    u"pron"_s,
    u"num"_s,
    u"prep"_s,
    u"conj"_s,
    u"interj"_s,
    u"m"_s,
    u"f"_s,
};

QSet<QString> listedKeys() {
    QSet<QString> keys;
    for (const auto* list : {&kProgressKeys, &kSettingsKeys, &kWordsFixKeys, &kShellFixKeys})
        for (const QString& key : *list)
            keys.insert(key);
    for (const char16_t* key : kKeys)
        keys.insert(QString::fromUtf16(key));
    for (const char16_t* key : kDesktopKeys)
        keys.insert(QString::fromUtf16(key));
    for (const char16_t* key : kKeychainKeys)
        keys.insert(QString::fromUtf16(key));
    return keys;
}

// Built once for the whole test: the tables are the same for every run.
const l10n::Tables& tables() {
    static const l10n::Tables built;
    return built;
}

const QHash<QString, QString>& tableFor(const QString& language) {
    return language == u"pt" ? tables().portuguese() : tables().russian();
}

QString joined(QStringList texts) {
    texts.sort();
    return u"\n  "_s + texts.join(u"\n  "_s);
}

// Texts that legitimately read the same in a translation: names, the credit line, and the two field
// hints that show a Portuguese sentence to type (they stay Portuguese for every reader).
const QSet<QString> kKeptEverywhere{u"Lingrove"_s, u"Wikipedia"_s, u"Tatoeba · CC-BY"_s,
                                    u"O empreiteiro vem na segunda."_s, u"o empreiteiro"_s};
// English words that are spelled the same in Portuguese.
const QSet<QString> kSameWordInPortuguese{u"Normal"_s, u"plural"_s, u"Fado"_s, u"Madeira"_s};

// Names, commands, levels and the Portuguese or Russian words quoted inside keys: when a key has one,
// both translations must keep it as written.
const QStringList kKeptFragments{
    // The figures filled into a text.
    u"{size}"_s,
    u"{count}"_s,
    u"{verb}"_s,
    u"{query}"_s,
    u"Lingrove"_s,
    u"Telegram"_s,
    u"CIPLE"_s,
    u"Wikipedia"_s,
    u"Tatoeba"_s,
    u"AIMA"_s,
    u"DeepL"_s,
    u"Google"_s,
    u"@LingroveBot"_s,
    u"/link"_s,
    u"/talk"_s,
    u"A2"_s,
    u"B1"_s,
    u"B2"_s,
    u"JSON"_s,
    u"UTC"_s,
    u"CC BY-SA"_s,
    u"Wiktionary"_s,
    u"→"_s,
    u"🌿"_s,
    u"≠"_s,
    u"v1.0.0"_s,
    u"«кошкой»"_s,
    u"«кошка»"_s,
    u"autocarro"_s,
    u"ônibus"_s,
    u"semilha"_s,
    u"batata"_s,
    u"agora, hoje"_s,
    u"ontem, no ano passado"_s,
    u"ultimamente tenho falado"_s,
    u"espero que…"_s,
    u"se eu tivesse…"_s,
    u"assim que"_s,
    u"eu gostaria, seria melhor"_s,
    u"vou falar amanhã"_s,
    u"amanhã, para o ano"_s,
};

// Brazilian forms that European Portuguese says otherwise (its word in the comment beside each);
// matched as whole words, ignoring case.
const QStringList kBrazilianWords{
    u"celular"_s,        // telemóvel
    u"ônibus"_s,         // autocarro
    u"telas?"_s,         // ecrã
    u"arquivos?"_s,      // ficheiro
    u"usuári[oa]s?"_s,   // utilizador
    u"cadastr\\w*"_s,    // registo, registar
    u"times?"_s,         // equipa
    u"equipes?"_s,       // equipa
    u"registros?"_s,     // registo
    u"aplicativos?"_s,   // aplicação
    u"baixar"_s,         // descarregar
    u"salvar"_s,         // guardar
    u"senhas?"_s,        // palavra-passe
    u"compartilh\\w*"_s, // partilhar
    u"configurações"_s,  // definições
    u"câmera"_s,         // câmara
    u"cardápio"_s,       // ementa
    u"trem"_s,           // comboio
    u"banheiro"_s,       // casa de banho
    u"contatos?"_s,      // contacto
    u"deletar"_s,        // eliminar, apagar
    u"gerenciar"_s,      // gerir
    u"planilhas?"_s,     // folha de cálculo
    u"mouse"_s,          // rato
    u"sinônimos?"_s,     // sinónimo
    u"antônimos?"_s,     // antónimo
    u"econômic\\w*"_s,   // económico
    u"seção"_s,          // secção
    u"detectar"_s,       // detetar
    u"assinaturas?"_s,   // subscrição
    // Progress labels: "A carregar…", "A traduzir…".
    u"(carreg|traduz|salv|adicion|grav|escrev|baix|sincroniz|envi|procur)[aei]ndo"_s,
};

QRegularExpression brazilianWords() {
    return QRegularExpression(u"\\b("_s + kBrazilianWords.join(u'|') + u")\\b"_s,
                              QRegularExpression::CaseInsensitiveOption |
                                  QRegularExpression::UseUnicodePropertiesOption);
}

// "está fazendo": European Portuguese says "está a fazer".
QRegularExpression gerundProgressive() {
    return QRegularExpression(u"\\b(estou|estás|está|estamos|estão|estava|estavam)\\s+\\w+ndo\\b"_s,
                              QRegularExpression::CaseInsensitiveOption |
                                  QRegularExpression::UseUnicodePropertiesOption);
}

bool hasCyrillic(const QString& text) {
    for (const QChar c : text)
        if (c.script() == QChar::Script_Cyrillic) return true;
    return false;
}

} // namespace

class L10nTablesTest : public QObject {
    Q_OBJECT

private slots:
    void theListHasNoRepeats() {
        QSet<QString> seen;
        QStringList repeated;
        for (const char16_t* key : kKeys) {
            const QString text = QString::fromUtf16(key);
            if (seen.contains(text)) repeated << text;
            seen.insert(text);
        }
        QVERIFY2(repeated.isEmpty(), qPrintable(u"listed twice:"_s + joined(repeated)));
    }

    void tablesHoldExactlyTheListedKeys_data() {
        QTest::addColumn<QString>("language");
        QTest::newRow("Portuguese") << u"pt"_s;
        QTest::newRow("Russian") << u"ru"_s;
    }
    void tablesHoldExactlyTheListedKeys() {
        QFETCH(QString, language);
        const QSet<QString> listed = listedKeys();
        const auto& table = tableFor(language);
        QStringList missing, extra;
        for (const QString& key : listed)
            if (!table.contains(key)) missing << key;
        for (auto it = table.cbegin(); it != table.cend(); ++it)
            if (!listed.contains(it.key())) extra << it.key();
        QString report;
        if (!missing.isEmpty()) report += u"\nmissing keys:"_s + joined(missing);
        if (!extra.isEmpty()) report += u"\nkeys not in the list:"_s + joined(extra);
        QVERIFY2(report.isEmpty(), qPrintable(report));
    }

    // A key written in two rows would be kept once, with whichever translation came last.
    void noKeyHasTwoRows() {
        QSet<QString> seen;
        QStringList twice;
        for (const auto& part : {l10n::rows::rowsA(), l10n::rows::rowsB(), l10n::rows::rowsC()})
            for (const auto& row : part) {
                const QString key = QString::fromUtf16(row.en);
                if (seen.contains(key)) twice << key;
                seen.insert(key);
            }
        QVERIFY2(twice.isEmpty(), qPrintable(u"keys with more than one row:"_s + joined(twice)));
    }

    void everyTranslationIsWritten_data() { tablesHoldExactlyTheListedKeys_data(); }
    void everyTranslationIsWritten() {
        QFETCH(QString, language);
        const auto& table = tableFor(language);
        QStringList empty, padded, leftInEnglish, noCyrillic;
        for (auto it = table.cbegin(); it != table.cend(); ++it) {
            const QString& key = it.key();
            const QString& text = it.value();
            if (text.trimmed().isEmpty())
                empty << key;
            else if (text != text.trimmed())
                padded << key;
            const bool kept =
                kKeptEverywhere.contains(key) || (language == u"pt" && kSameWordInPortuguese.contains(key));
            if (text == key && !kept) leftInEnglish << key;
            if (language == u"ru" && !kept && !hasCyrillic(text)) noCyrillic << key;
        }
        QString report;
        if (!empty.isEmpty()) report += u"\nempty translations:"_s + joined(empty);
        if (!padded.isEmpty()) report += u"\nblanks around the translation:"_s + joined(padded);
        if (!leftInEnglish.isEmpty()) report += u"\nleft in English:"_s + joined(leftInEnglish);
        if (!noCyrillic.isEmpty()) report += u"\nRussian with no Russian letter:"_s + joined(noCyrillic);
        QVERIFY2(report.isEmpty(), qPrintable(report));
    }

    void examplesReadExactly_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("portuguese");
        QTest::addColumn<QString>("russian");
        QTest::newRow("Cards") << u"Cards"_s << u"Cartões"_s << u"Карточки"_s;
        QTest::newRow("AI Coach") << u"AI Coach"_s << u"Tutor IA"_s << u"AI-коуч"_s;
        QTest::newRow("Settings") << u"Settings"_s << u"Definições"_s << u"Настройки"_s;
        QTest::newRow("More") << u"More"_s << u"Mais"_s << u"Ещё"_s;
        QTest::newRow("No connection") << u"No connection"_s << u"Sem ligação"_s << u"Нет связи"_s;
        QTest::newRow("Not now") << u"Not now"_s << u"Agora não"_s << u"Не сейчас"_s;
        QTest::newRow("Your deck is ready")
            << u"Your deck is ready"_s << u"O seu baralho está pronto"_s << u"Колода готова"_s;
        QTest::newRow("Swap") << u"Swap"_s << u"Trocar"_s << u"Поменять местами"_s;
    }
    void examplesReadExactly() {
        QFETCH(QString, key);
        QFETCH(QString, portuguese);
        QFETCH(QString, russian);
        QCOMPARE(tables().portuguese().value(key), portuguese);
        QCOMPARE(tables().russian().value(key), russian);
    }

    void namesAndQuotedWordsSurvive_data() { tablesHoldExactlyTheListedKeys_data(); }
    void namesAndQuotedWordsSurvive() {
        QFETCH(QString, language);
        const auto& table = tableFor(language);
        QStringList lost;
        for (auto it = table.cbegin(); it != table.cend(); ++it)
            for (const QString& fragment : kKeptFragments)
                if (it.key().contains(fragment) && !it.value().contains(fragment))
                    lost << fragment + u" in: "_s + it.key();
        QVERIFY2(lost.isEmpty(), qPrintable(u"lost in translation:"_s + joined(lost)));
    }

    // Callers append to these texts ("… — " + text + ".", text + ": " + count), so a translation must end
    // the way its key does and break lines where it does.
    void endingsAndLineBreaksMatch_data() { tablesHoldExactlyTheListedKeys_data(); }
    void endingsAndLineBreaksMatch() {
        QFETCH(QString, language);
        // Russian unit abbreviations after a count: "дн.", "нед." fit every number, unlike дня/дней.
        const QSet<QString> abbreviated{u"days"_s, u"weeks"_s};
        const auto ending = [](const QString& text) {
            const QChar last = text.isEmpty() ? QChar() : text.back();
            return QStringView(u".…:?!→").contains(last) ? last : QChar();
        };
        const auto& table = tableFor(language);
        QStringList wrong;
        for (auto it = table.cbegin(); it != table.cend(); ++it) {
            const bool endsAlike = ending(it.key()) == ending(it.value()) ||
                                   (language == u"ru" && abbreviated.contains(it.key()));
            if (!endsAlike || it.key().count(u'\n') != it.value().count(u'\n'))
                wrong << it.key() + u" → "_s + it.value();
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(u"ending or line breaks differ:"_s + joined(wrong)));
    }

    void portugueseIsEuropean() {
        QStringList found;
        const QRegularExpression brazilian = brazilianWords();
        const QRegularExpression gerund = gerundProgressive();
        QVERIFY(brazilian.isValid());
        QVERIFY(gerund.isValid());
        const auto& table = tables().portuguese();
        for (auto it = table.cbegin(); it != table.cend(); ++it) {
            if (it.key().contains(u"Brazil"_s)) continue; // texts about Brazil may quote its words
            for (const auto* pattern : {&brazilian, &gerund}) {
                const auto match = pattern->match(it.value());
                if (match.hasMatch()) found << match.captured(0) + u" in: "_s + it.value();
            }
        }
        QVERIFY2(found.isEmpty(), qPrintable(u"Brazilian forms:"_s + joined(found)));
    }

    // The checker above must itself catch what it is meant to catch.
    void brazilianChecksRecogniseBrazilianText() {
        const QRegularExpression brazilian = brazilianWords();
        QVERIFY(brazilian.match(u"Abra o arquivo no celular"_s).hasMatch());
        QVERIFY(brazilian.match(u"Nova senha do usuário"_s).hasMatch());
        QVERIFY(!brazilian.match(u"Abra o ficheiro no telemóvel"_s).hasMatch());
        QVERIFY(!brazilian.match(u"Estela tem um ecrã"_s).hasMatch()); // "tela" only as a whole word
        const QRegularExpression gerund = gerundProgressive();
        QVERIFY(gerund.match(u"Você está fazendo um ótimo trabalho"_s).hasMatch());
        QVERIFY(!gerund.match(u"Está a fazer um ótimo trabalho"_s).hasMatch());
        QVERIFY(brazilian.match(u"Carregando…"_s).hasMatch());
        QVERIFY(!brazilian.match(u"A carregar…"_s).hasMatch());
    }
};

QTEST_GUILESS_MAIN(L10nTablesTest)
#include "test_l10n_tables.moc"
