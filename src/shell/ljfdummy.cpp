#include "shell/ljfdummy.h"

#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/widgets/imagelist.h"

#include <QDir>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QRgb>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

using namespace Qt::StringLiterals;

TDUMMY *DUMMY = nullptr;

namespace {

// Pictures of the screens' lists: number -> icon (the roles sharing a number share the icon).
const QHash<int, QString> &tabelaFormularios()
{
    static const QHash<int, QString> tabela{
        {0, u"zoom-in"_s},                 // zoom, details
        {1, u"view-filter"_s},             // open filter
        {2, u"help-contents"_s},           // instructions, help, question, other postings
        {3, u"object-flip-horizontal"_s},  // toggle
        {4, u"zoom-fit-height"_s},         // full height
        {5, u"mail-attachment"_s},         // attachment
        {6, u"go-previous"_s},             // previous
        {7, u"draw-freehand"_s},           // to be designed
        {9, u"edit-delete"_s},             // deactivate, unlink, an inactive row
        {10, u"edit-find"_s},              // search, summary
        {11, u"view-calendar"_s},          // promise (collection)
        {12, u"dialog-cancel"_s},          // cancel, with errors
        {13, u"x-office-document"_s},      // invoice, contracts
        {14, u"task-complete"_s},          // task finished
        {15, u"edit-copy"_s},              // copy, duplicate
        {16, u"edit-undo"_s},              // undo
        {17, u"edit-select-none"_s},       // unmark all
        {18, u"edit-select-none"_s},       // unmark all contracts of the block
        {19, u"document-edit"_s},          // edit, observation, questionnaire
        {21, u"mail-send"_s},              // send e-mail
        {22, u"view-task"_s},              // view to finish a task
        {23, u"dialog-ok-apply"_s},        // apply, export, validate, post, in progress, create triggers
        {24, u"document-open"_s},          // open, streets, open (state)
        {25, u"view-filter"_s},            // filter
        {26, u"view-filter"_s},            // filter document
        {28, u"view-filter"_s},            // filter processed
        {29, u"object-locked"_s},          // forbidden, blocked, protect, workflow finished
        {30, u"run-build"_s},              // generate, script, district
        {31, u"view-list-tree"_s},         // overall view
        {32, u"document-import"_s},        // import
        {33, u"document-print"_s},         // print
        {34, u"list-add"_s},               // include grid line
        {35, u"dialog-warning"_s},         // exclamation, postings
        {36, u"merge"_s},                  // integrate
        {37, u"object-flip-vertical"_s},   // invert
        {38, u"zoom-fit-width"_s},         // full width
        {39, u"document-preview"_s},       // read
        {41, u"edit-clear"_s},             // clear filter
        {42, u"edit-clear"_s},             // clear, exclude grid line
        {43, u"view-statistics"_s},        // allowances, credit, profitability
        {44, u"edit-select-all"_s},        // mark all, all
        {45, u"edit-select-all"_s},        // mark all contracts of the block
        {46, u"tag"_s},                    // registered markup
        {48, u"view-list-details"_s},      // show instalments
        {49, u"document-new"_s},           // new, form
        {50, u"dialog-ok"_s},              // OK, delivered, correct, a row in use
        {51, u"view-sort-ascending"_s},    // sort characters
        {52, u"view-sort"_s},              // order
        {54, u"view-calendar-timeline"_s}, // plan
        {55, u"checkmark"_s},              // delivered (state), pre-project
        {56, u"go-first"_s},               // first record
        {58, u"help-hint"_s},              // suggest, products suggestion
        {59, u"draw-brush"_s},             // design
        {60, u"go-next"_s},                // next
        {61, u"document-share"_s},         // publish
        {62, u"accessories-calculator"_s}, // count
        {63, u"view-refresh"_s},           // regenerate
        {65, u"view-sort-descending"_s},   // sort numbers, no permission
        {68, u"mail-reply-sender"_s},      // answer
        {69, u"view-list-text"_s},         // account summary
        {70, u"document-preview"_s},       // view to review a task
        {71, u"application-exit"_s},       // exit
        {74, u"distribute-horizontal"_s},  // subdivide, apportion
        {76, u"wallet-open"_s},            // suggest payments, products and payment plans
        {77, u"document-new-from-template"_s}, // purchase suggestion
        {78, u"media-playback-pause"_s},   // suspended
        {79, u"go-last"_s},                // last record
        {81, u"emblem-checked"_s},         // approved
        {82, u"view-history"_s},           // product history
        {83, u"checkbox"_s},               // ticked, double-ticked
        {84, u"list-add"_s},               // more
        {85, u"list-remove"_s},            // less
        {86, u"go-down"_s},                // arrow down
        {87, u"go-up"_s},                  // arrow up
        {88, u"media-playback-start"_s},   // activate
        {89, u"collapse-all"_s},           // collapse
        {90, u"expand-all"_s},             // expand
        {91, u"edit-clear-all"_s},         // clean, unticked
        {92, u"checkmark"_s},              // mark, ticked (tick column)
        {93, u"document-save"_s},          // save
        {94, u"go-up"_s},                  // up
        {95, u"folder-open"_s},            // open folder
        {96, u"folder"_s},                 // close folder
        {97, u"process-stop"_s},           // alert, stop
        {98, u"document-properties"_s},    // grid button
        {99, u"dialog-cancel"_s},          // rejected
        {100, u"view-calendar-week"_s},    // planned, workflow data
    };
    return tabela;
}

// Pictures of the main window's lists (tree menu and toolbar).
const QHash<int, QString> &tabelaPrincipais()
{
    static const QHash<int, QString> tabela{
        {0, u"run-build"_s},               // workflow
        {13, u"view-list-details"_s},      // order
        {14, u"view-calendar-upcoming-events"_s}, // purchases, future delivery
        {15, u"document-new"_s},           // purchase orders
        {20, u"tools"_s},                  // assembly control
        {28, u"view-calendar"_s},          // calendar
        {33, u"package"_s},                // volume assembly
        {37, u"system-users"_s},           // partner
        {38, u"view-list-text"_s},         // DAV history
        {40, u"view-history"_s},           // partner history
        {46, u"package-x-generic"_s},      // products
        {50, u"label"_s},                  // labels
        {51, u"view-history"_s},           // products history
        {52, u"format-list-ordered"_s},    // inventory
        {53, u"document-import"_s},        // stock entries
        {54, u"view-time-schedule"_s},     // stock movements
        {57, u"view-statistics"_s},        // products balance
        {61, u"car"_s},                    // load manifests
        {62, u"call-start"_s},             // customer service
        {63, u"view-barcode"_s},           // picking
        {75, u"view-statistics"_s},        // lost sales
        {76, u"system-switch-user"_s},     // entry: a user logs on
        {77, u"dialog-information"_s},     // information
        {78, u"object-locked"_s},          // block access
        {79, u"run-build"_s},              // submit script
        {80, u"server-database"_s},        // check database
        {81, u"configure"_s},              // customise
    };
    return tabela;
}

QPixmap cinza(const QPixmap &colorida)
{
    QImage imagem = colorida.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < imagem.height(); ++y) {
        auto *linha = reinterpret_cast<QRgb *>(imagem.scanLine(y));
        for (int x = 0; x < imagem.width(); ++x) {
            const int g = qGray(linha[x]);
            linha[x] = qRgba(g, g, g, qAlpha(linha[x]));
        }
    }
    return QPixmap::fromImage(imagem);
}

} // namespace

QString NomeIconeImagem(TabelaImagens tabela, int indice)
{
    return (tabela == TabelaImagens::Formularios ? tabelaFormularios() : tabelaPrincipais()).value(indice);
}

TImageList::TImageList(const QString &nome, TabelaImagens tabela, int tamanho, bool cinza)
    : nome_(nome), tabela_(tabela), tamanho_(tamanho), cinza_(cinza)
{
}

QPixmap TImageList::Imagem(int indice) const
{
    QPixmap imagem;
    const QString nome = NomeIconeImagem(tabela_, indice);
    if (!nome.isEmpty()) {
        const QIcon icone = QIcon::fromTheme(nome);
        if (!icone.isNull())
            imagem = icone.pixmap(tamanho_, tamanho_);
    }
    if (imagem.isNull() || imagem.width() != tamanho_)
        imagem = imagem.isNull() ? SharedImages::GeneratedPicture(indice, tamanho_)
                                 : imagem.scaled(tamanho_, tamanho_, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return cinza_ ? cinza(imagem) : imagem;
}

void DefineTemaIcones()
{
    // The system's icon folders, which a platform without a desktop (offscreen, a bare X
    // server) does not search.
    QStringList pastas = QIcon::themeSearchPaths();
    for (const QString &dados : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        const QString icones = QDir(dados).filePath(u"icons"_s);
        if (!pastas.contains(icones) && QDir(icones).exists())
            pastas << icones;
    }
    if (pastas != QIcon::themeSearchPaths())
        QIcon::setThemeSearchPaths(pastas);
    // Without a theme of the desktop (or with only the bare "hicolor") the icons come from
    // breeze; a desktop theme that lacks an icon falls back to breeze too.
    const QString tema = QIcon::themeName();
    if (tema.isEmpty() || tema == "hicolor"_L1)
        QIcon::setThemeName(u"breeze"_s);
    if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == "hicolor"_L1)
        QIcon::setFallbackThemeName(u"breeze"_s);
}

void InstalaTabelaImagens()
{
    DefineTemaIcones();
    SharedImages::SetIconTable([](int indice) { return NomeIconeImagem(TabelaImagens::Formularios, indice); });
}

TDUMMY::TDUMMY(QObject *parent) : QObject(parent)
{
    setObjectName(u"DUMMY"_s);
    listas_ = {
        {u"img_forms_cor_16"_s, TabelaImagens::Formularios, 16, false},
        {u"img_forms_cinza_16"_s, TabelaImagens::Formularios, 16, true},
        {u"img_forms_cor_24"_s, TabelaImagens::Formularios, 24, false},
        {u"img_principais_cor_16"_s, TabelaImagens::Principais, 16, false},
        {u"img_principais_cor_24"_s, TabelaImagens::Principais, 24, false},
        {u"img_principais_cinza_24"_s, TabelaImagens::Principais, 24, true},
        {u"imgQuente"_s, TabelaImagens::Formularios, 16, false},
        {u"imgFrio"_s, TabelaImagens::Formularios, 16, true},
    };
    InstalaTabelaImagens();
    Connection *db = Connection::Find(kSessionConnectionName);
    qrFiltros_ = new Query(db, this, AccessLayer::UniDAC);
    qrFiltros_->setObjectName(u"qrFiltros"_s);
    IDFCFG_ = new Query(db, this, AccessLayer::UniDAC);
    IDFCFG_->setObjectName(u"IDFCFG"_s);
    if (!DUMMY)
        DUMMY = this;
}

TDUMMY::~TDUMMY()
{
    if (DUMMY == this)
        DUMMY = nullptr;
}

namespace {
Query &naConexaoDaSessao(Query *query)
{
    // the session connection may be created after the holder (start-up order)
    if (!query->GetConnection())
        query->SetConnection(&SessionConnection());
    return *query;
}
} // namespace

Query &TDUMMY::qrFiltros() { return naConexaoDaSessao(qrFiltros_); }

Query &TDUMMY::IDFCFG() { return naConexaoDaSessao(IDFCFG_); }

const TImageList *TDUMMY::Lista(const QString &nome) const
{
    for (const TImageList &lista : listas_)
        if (lista.Nome().compare(nome, Qt::CaseInsensitive) == 0)
            return &lista;
    return nullptr;
}

void TDUMMY::FormClose() { IDFCFG_->Close(); }
