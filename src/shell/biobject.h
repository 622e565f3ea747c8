// The BI launcher: the saved queries of the separate business-intelligence engine offered in
// the main window's menus. The engine is a shared library loaded at run time; the program
// hands it the connection data and the chosen query file and never looks into the queries.
//
// The engine library is optional: its file is named by key "Biblioteca" of group "BI" in the
// program's configuration (a relative name is looked for in the program folder, then where
// the system finds libraries); without that key no engine is installed, nothing is loaded and
// the main window offers no BI menus. The library exports these C functions; texts are zero-terminated UTF-8 strings:
//   int ObtemVersao(void)                      must be 3
//   void PrepareAmbiente(void)
//   const char *ObtemFileIni(void)             the engine's settings file name (up to 255)
//   void Connect(const char *modulo, const char *alias, const char *servidor,
//                const char *usuario, const char *usuarioBanco, const char *senhaBanco,
//                unsigned char tipoBanco)
//   unsigned char Connected(void)              non-zero while connected
//   void MenuClick(const char *arquivo, const char *titulo, int opcoes,
//                  int left, int top, int width, int height)
//   void Disconnect(void)
//   void AbrirConfiguracoes(void)
//   void SobreLojaraBI(void)
#pragma once
#include <QAction>
#include <QFlags>
#include <QMenu>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QAction;

// Database kind handed to the engine (sent as a byte).
enum TBancoDados : quint8 { bdOracle = 0, bdInterBase = 1, bdSQLServer = 2, bdPostgreSQL = 3, bdNenhum = 4 };

enum TndOpcao {
    ndoAjustarPalavra = 0x01,
    ndoDifMaiusculaDeMinuscula = 0x02,
    ndoVerOpcoesEmMenu = 0x04,
    ndoTotaisColVirtual = 0x08,
    ndoSepararPalavrasPorLinhas = 0x10,
    ndoCancelarConsultas = 0x20,
};
Q_DECLARE_FLAGS(TndOpcoes, TndOpcao)
Q_DECLARE_OPERATORS_FOR_FLAGS(TndOpcoes)

// Loads the engine, builds the query menu from the query folders and opens a chosen query.
// The library, its functions, the accepted version, the option items and the about items of
// the last build are shared by every instance: a query click reads the option items of the
// last build, a choice made in any menu's option item is copied to the same item of the
// other menus, and a build removes the about item of the one before.
class TLojaraBI : public QObject {
    Q_OBJECT
    Q_PROPERTY(QMenu *MenuItem READ MenuItem WRITE SetMenuItem)
    Q_PROPERTY(QMenu *MenuSobre READ MenuSobre WRITE SetMenuSobre)
    Q_PROPERTY(QString DirConsulta READ DirConsulta WRITE SetDirConsulta)
    Q_PROPERTY(QString Modulo READ Modulo WRITE SetModulo)
    Q_PROPERTY(QString Usuario READ Usuario WRITE SetUsuario)
    Q_PROPERTY(QString BCOAlias READ BCOAlias WRITE SetBCOAlias)
    Q_PROPERTY(QString BCOServidor READ BCOServidor WRITE SetBCOServidor)
    Q_PROPERTY(QString BCOUsuario READ BCOUsuario WRITE SetBCOUsuario)
    Q_PROPERTY(QString BCOSenha READ BCOSenha WRITE SetBCOSenha)

public:
    static constexpr int VersaoEsperada = 3;

    // Loads the library and checks its version; a library that cannot be loaded or has another
    // version is reported in a warning box (and every later check fails).
    explicit TLojaraBI(QObject *owner = nullptr);
    // Disconnects the engine and releases the library; when the check fails there, the
    // library stays loaded.
    ~TLojaraBI() override;

    // The menu that receives the queries. Every action it holds when it is set (item,
    // separator or sub-menu, one each) is a designed sub-item that the builds keep; each
    // instance keeps the count of its own menu.
    QMenu *MenuItem() const { return menuItem_; }
    void SetMenuItem(QMenu *menu);
    // The menu that receives the about item (optional).
    QMenu *MenuSobre() const { return menuSobre_; }
    void SetMenuSobre(QMenu *menu) { menuSobre_ = menu; }
    // Root folder of the queries; this program's are in DirConsulta/Modulo.
    QString DirConsulta() const { return dirConsulta_; }
    void SetDirConsulta(const QString &value) { dirConsulta_ = value; }
    QString Modulo() const { return modulo_; }
    void SetModulo(const QString &value) { modulo_ = value; }
    // The user whose preferences are read and written.
    QString Usuario() const { return usuario_; }
    void SetUsuario(const QString &value) { usuario_ = value; }
    QString BCOAlias() const { return bcoAlias_; }
    void SetBCOAlias(const QString &value) { bcoAlias_ = value; }
    QString BCOServidor() const { return bcoServidor_; }
    void SetBCOServidor(const QString &value) { bcoServidor_ = value; }
    QString BCOUsuario() const { return bcoUsuario_; }
    void SetBCOUsuario(const QString &value) { bcoUsuario_ = value; }
    QString BCOSenha() const { return bcoSenha_; }
    void SetBCOSenha(const QString &value) { bcoSenha_ = value; }
    TBancoDados BCOTipo() const { return bcoTipo_; }
    void SetBCOTipo(TBancoDados value) { bcoTipo_ = value; }
    // Initial states of the option items.
    TndOpcoes Opcoes() const { return opcoes_; }
    void SetOpcoes(TndOpcoes value) { opcoes_ = value; }

    // Checks, then removes the items of the last build and fills MenuItem from the query
    // folders, adds the option items (when Opcoes holds ndoVerOpcoesEmMenu) and the about
    // item (when MenuSobre is set). Raises the check's message.
    void MontaMenu();
    // Checks, then closes the engine's connection. Raises the check's message.
    void Desconecta();
    // The click of a query item: connects the engine first when it is not connected (raising
    // the check's message), then opens the query, or brings the open query window forward.
    void ExecutaConsulta(QAction *item);

    // The option flags handed to MenuClick: 4, 8, 16, 32, 64, one per checked option item of
    // the last build (without option items: the states of Opcoes).
    int OpcoesConsulta() const;
    // The engine's settings file (per-user data folder + the name the library gave); empty
    // when the library was not accepted.
    QString ArquivoIniBI() const;
    // The section of the user's preferences: "PREFERENCIAS(" + Usuario + ")".
    QString SecaoPreferencias() const;

    // The library file named by the program's configuration (empty: no BI engine installed).
    static QString NomeBiblioteca();
    static bool Instalado();
    static bool BibliotecaCarregada();
    static bool VersaoAceita();

    // Messages.
    static const QString MsgNaoCarregou;       // construction, library missing
    static const QString MsgSemEstrutura;      // menu click, no folder structure (+ folder)
    static const QString MsgConsultaAberta;    // a query window already open
    // The class (or object name) of the engine's query window.
    static const QString ClasseJanelaConsulta; // "TfrmClass"

private:
    // Raises the message of the first rule that fails.
    void Verifica() const;
    void carregaBiblioteca();
    void removeItensGerados();
    void preencheMenu(QMenu *menu, const QString &pasta, bool topo);
    void adicionaOpcoes();
    void leOpcoes();
    void clicaOpcao(QAction *item);
    void mostraSemEstrutura() const;
    QString pastaModulo() const;

    QPointer<QMenu> menuItem_;
    QPointer<QMenu> menuSobre_;
    int itensProjetados_ = 0;
    QString dirConsulta_;
    QString modulo_;
    QString usuario_;
    QString bcoAlias_;
    QString bcoServidor_;
    QString bcoUsuario_;
    QString bcoSenha_;
    TBancoDados bcoTipo_ = bdOracle;
    TndOpcoes opcoes_ = ndoDifMaiusculaDeMinuscula | ndoVerOpcoesEmMenu | ndoCancelarConsultas;
    QString arquivoIni_;
    bool usaBiblioteca_ = false;   // this instance holds the shared library
    QMetaObject::Connection cliqueSemEstrutura_;
};

// The trimmed text preceded by (width - its length) / 2 fill characters and followed by fill
// characters up to the width; the text alone when it is not shorter than the width.
QString CenteredText(const QString &text, QChar fill, int width);
