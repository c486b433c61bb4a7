// Cases for composed_notices.cmake: what it must find in the session's sources, and what it must not.

// A log of its own writes only to the diagnostic log: its lines are never on screen.
std::string ProbeLog::reason(const std::string& name) {
    return "unknown message \"" + name + "\"";
}

void ProbeLog::note(const std::string& name) { write_("dropped a line for " + name + " here"); }

// Joined by hand, a turned name turns the words after it.
void buzzed(const std::string& name) {
    ChatLine::now(me, "You buzzed " + name + "!", ChatLine::Kind::buzz);
}

void added(const EncryptionDeviceChange& change) {
    return change.name + " added a device";
}

// A button's label is a sentence too, however short: the name after its words is still outside.
IMAction tableButton(const AppGame& game, const std::string& url) {
    return IMAction{.label = "Open " + game.name, .url = url, .app = "chess"};
}

// Written with the name an outside piece, the words stand.
void buzzedAsPieces(const std::string& member) {
    ChatLine::note("You pinged " + Sentence::outside(member) + " again!", ChatLine::Kind::buzz);
}

void logged(const std::string& name) { Log::session().info("signed on as " + name + " now"); }

// A call to a log's function is not its definition: what follows it is still read.
void told(const std::string& name) {
    const std::string why = ProbeLog::reason(name);
    setLastError("Couldn't reach " + name);
}
