// Cases for the check of the session in windows: a session taken by reference, by pointer, as a
// const reference or kept in a QPointer is found; models, a type of the session's named and a model's
// own reference are not. Read, never built.
class HeldWindow : public QWidget {
public:
    HeldWindow(Models models, ChatClient& session, QWidget* parent = nullptr);
    void watch(const ChatClient &client);
    ChatClient* pointed_;
    QPointer<const ChatClient> guarded_;
};
class ModelWindow : public QWidget {
public:
    ModelWindow(Models models, SessionControls& session, const ConnectionStatus& connection);
    ChatClient::SignOnDetails details_;
    Rooms& rooms_;
};
