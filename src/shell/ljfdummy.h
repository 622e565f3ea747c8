// The image holder: the shared picture lists that screens take by number (the screens' lists
// and the main window's lists, 16 and 24 pixels, colour and grey, hot and cold), the one table
// that maps each number to an icon of the desktop's theme, and two one-row queries that report
// layouts print (the filter line and the version line). Created once at start-up, never shown.
#pragma once
#include <QIcon>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <memory>
#include <vector>

class Query;

// Which table a list takes its pictures from.
enum class TabelaImagens { Formularios, Principais };

// The icon-theme name of picture N of the screens' lists or of the main window's lists (empty
// when the number has no picture).
QString NomeIconeImagem(TabelaImagens tabela, int indice);

// One picture list: its name, its size, its table and whether it holds the grey pictures.
class TImageList {
public:
    TImageList(const QString &nome, TabelaImagens tabela, int tamanho, bool cinza);
    const QString &Nome() const { return nome_; }
    TabelaImagens Tabela() const { return tabela_; }
    int Tamanho() const { return tamanho_; }
    bool Cinza() const { return cinza_; }
    // Picture N at the list's size: the theme's icon, or a drawn picture when the theme has
    // none (so a picture always exists); grey in a grey list.
    QPixmap Imagem(int indice) const;
    QIcon Icone(int indice) const { return QIcon(Imagem(indice)); }

private:
    QString nome_;
    TabelaImagens tabela_;
    int tamanho_;
    bool cinza_;
};

class TDUMMY : public QObject {
    Q_OBJECT
public:
    explicit TDUMMY(QObject *parent = nullptr);
    ~TDUMMY() override;

    // On the session connection (dmGeral->Db()). qrFiltros holds the report's filter line;
    // IDFCFG the version line (VERSAO, VEREXE, VERBAS, NOMEMP, APEUSU, CODFIL), its text set
    // at every login. Layouts read them through dsFiltros / dsIDFCFG.
    Query &qrFiltros();
    Query &IDFCFG();
    Query *dsFiltros() { return &qrFiltros(); }
    Query *dsIDFCFG() { return &IDFCFG(); }

    const TImageList &img_forms_cor_16() const { return listas_[0]; }
    const TImageList &img_forms_cinza_16() const { return listas_[1]; }
    const TImageList &img_forms_cor_24() const { return listas_[2]; }
    const TImageList &img_principais_cor_16() const { return listas_[3]; }
    const TImageList &img_principais_cor_24() const { return listas_[4]; }
    const TImageList &img_principais_cinza_24() const { return listas_[5]; }
    const TImageList &imgQuente() const { return listas_[6]; }
    const TImageList &imgFrio() const { return listas_[7]; }
    // The list of that name (null when none).
    const TImageList *Lista(const QString &nome) const;

    // Closing the holder closes IDFCFG.
    void FormClose();

private:
    std::vector<TImageList> listas_;
    Query *qrFiltros_ = nullptr;
    Query *IDFCFG_ = nullptr;
};
extern TDUMMY *DUMMY;

// The icon theme: breeze where the desktop names none (or only "hicolor"), and breeze as the
// fallback of a desktop theme that lacks an icon.
void DefineTemaIcones();
// Sets the icon theme and installs the picture table in the shared pictures of the grids and
// form helpers.
void InstalaTabelaImagens();
