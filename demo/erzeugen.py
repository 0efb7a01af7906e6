#!/usr/bin/env python3
"""Writes the demo delivery and the server catalogue.

The delivery is fixed data (a seeded generator), so the files in the
repository are what this script writes; run it again after changing it.
Scripts are Windows-1252 with CR LF, as deliveries come from the field.
"""
import json
import os
import random

HIER = os.path.dirname(os.path.abspath(__file__))
LIEFERUNG = os.path.join(HIER, "lieferung")
DATEN = os.path.join(LIEFERUNG, "ImportDaten")
zufall = random.Random(301)


def schreiben(pfad, zeilen):
    os.makedirs(os.path.dirname(pfad), exist_ok=True)
    with open(pfad, "wb") as f:
        f.write(("\r\n".join(zeilen) + "\r\n").encode("cp1252"))


BUNDESLAENDER = [
    ("BW", "Baden-Württemberg"), ("BY", "Bayern"), ("BE", "Berlin"), ("BB", "Brandenburg"),
    ("HB", "Bremen"), ("HH", "Hamburg"), ("HE", "Hessen"), ("MV", "Mecklenburg-Vorpommern"),
    ("NI", "Niedersachsen"), ("NW", "Nordrhein-Westfalen"), ("RP", "Rheinland-Pfalz"),
    ("SL", "Saarland"), ("SN", "Sachsen"), ("ST", "Sachsen-Anhalt"), ("SH", "Schleswig-Holstein"),
    ("TH", "Thüringen"),
]
KASSENARTEN = [
    (1, "Allgemeine Ortskrankenkasse;AOK"), (2, "Betriebskrankenkasse;BKK"),
    (3, "Innungskrankenkasse;IKK"), (4, "Ersatzkasse;EK"),
    (5, "Landwirtschaftliche Krankenkasse;LKK"), (6, "Knappschaft;KBS"),
    (7, "Datenannahmestelle;DAV"),
]
ENTGELTBEREICHE = [("DRG", "Fallpauschalen"), ("PSY", "Psychiatrie und Psychosomatik"),
                   ("SO", "Sonstige Entgelte")]

katalog = {
    "klassen": [
        {
            "name": "Verfahren",
            "felder": [
                {"name": "GueltigAb", "typ": "Date"},
                {"name": "GueltigBis", "typ": "Date"},
                {"name": "Richtung", "typ": "ListeString",
                 "werte": [["KH", "Krankenhaus an Kasse"], ["KK", "Kasse an Krankenhaus"]]},
            ],
            "teile": [{"name": "Termine", "felder": [
                {"name": "Frist", "typ": "Long"}, {"name": "Einheit", "typ": "String"}]}],
        },
        {
            "name": "Schluessel",
            "bezeichnungen": ["Schlüssel"],
            "identifikation": ["Katalog", "Schluessel"],
            "felder": [
                {"name": "Katalog", "typ": "String"},
                {"name": "Schluessel", "typ": "String"},
                {"name": "Bezeichnung", "typ": "String"},
                {"name": "GueltigAb", "typ": "Date"},
            ],
        },
        {
            "name": "Kostentraeger",
            "bezeichnungen": ["Kostenträger"],
            "identifikation": ["IK"],
            "felder": [
                {"name": "IK", "typ": "String"},
                {"name": "Name", "typ": "String"},
                {"name": "Kurzname", "typ": "String"},
                {"name": "Kassenart", "typ": "ListeLong", "werte": [list(a) for a in KASSENARTEN]},
                {"name": "Bundesland", "typ": "ListeString", "werte": [list(b) for b in BUNDESLAENDER]},
                {"name": "Strasse", "typ": "String"},
                {"name": "PLZ", "typ": "String"},
                {"name": "Ort", "typ": "String"},
                {"name": "GueltigAb", "typ": "Date"},
            ],
            "teile": [{"name": "Datenannahme", "felder": [
                {"name": "Verfahren", "typ": "Verfahren"},
                {"name": "Annahmestelle", "typ": "Kostentraeger"},
                {"name": "Entschluesselung", "typ": "Boolean"}]}],
        },
        {
            "name": "Fachabteilung",
            "identifikation": ["Standort", "Schluessel"],
            "felder": [
                {"name": "Standort", "typ": "Long"},
                {"name": "Schluessel", "typ": "String"},
                {"name": "Bezeichnung", "typ": "String"},
                {"name": "Betten", "typ": "Long"},
                {"name": "GueltigAb", "typ": "Date"},
            ],
            "teile": [{"name": "Vertraege", "felder": [
                {"name": "Kostentraeger", "typ": "Kostentraeger"},
                {"name": "Entgeltbereich", "typ": "ListeString",
                 "werte": [list(e) for e in ENTGELTBEREICHE]},
                {"name": "Basisfallwert", "typ": "Double"}]}],
        },
    ]
}

VERFAHREN = [
    ("AUFN", "Aufnahmesatz", "KH", 3), ("VERL", "Verlängerungsanzeige", "KH", 3),
    ("MBEG", "Medizinische Begründung", "KH", 14), ("ENTL", "Entlassungsanzeige", "KH", 3),
    ("RECH", "Rechnungssatz", "KH", 0), ("AMBO", "Ambulante Operation", "KH", 0),
    ("KOUB", "Kostenübernahme", "KK", 3), ("ANFM", "Anforderung Medizinische Begründung", "KK", 0),
    ("ZAHL", "Zahlungssatz", "KK", 0), ("ZGUT", "Zahlungssatz Gutschrift", "KK", 0),
    ("FEHL", "Fehlersatz", "KK", 0), ("INKA", "Informationen der Krankenkasse", "KK", 0),
    ("KAIN", "Kostenübernahme Information", "KK", 5),
]

SCHLUESSEL = {
    "Aufnahmegrund": [
        ("0101", "Krankenhausbehandlung, vollstationär"), ("0102", "Krankenhausbehandlung, vollstationär mit vorausgegangener vorstationärer Behandlung"),
        ("0201", "Krankenhausbehandlung, vollstationär nach Verlegung"), ("0301", "Krankenhausbehandlung, teilstationär"),
        ("0401", "vorstationäre Behandlung ohne anschließende vollstationäre Behandlung"), ("0501", "Stationäre Entbindung"),
        ("0601", "Geburt"), ("0701", "Wiederaufnahme wegen Komplikationen"), ("0801", "Stationäre Aufnahme zur Organentnahme"),
    ],
    "Entlassungsgrund": [
        ("011", "Behandlung regulär beendet"), ("021", "Behandlung regulär beendet, nachstationäre Behandlung vorgesehen"),
        ("031", "Behandlung aus sonstigen Gründen beendet"), ("041", "Behandlung gegen ärztlichen Rat beendet"),
        ("051", "Zuständigkeitswechsel des Kostenträgers"), ("061", "Verlegung in ein anderes Krankenhaus"),
        ("071", "Tod"), ("081", "Verlegung in ein anderes Krankenhaus im Rahmen einer Zusammenarbeit"),
        ("091", "Entlassung in eine Rehabilitationseinrichtung"), ("101", "Entlassung in eine Pflegeeinrichtung"),
        ("111", "Entlassung in ein Hospiz"), ("151", "Behandlung regulär beendet, beatmet entlassen"),
    ],
    "Fachabteilung": [
        ("0100", "Innere Medizin"), ("0200", "Geriatrie"), ("0300", "Kardiologie"), ("0400", "Nephrologie"),
        ("0500", "Hämatologie und internistische Onkologie"), ("0600", "Endokrinologie"), ("0700", "Gastroenterologie"),
        ("0800", "Pneumologie"), ("0900", "Rheumatologie"), ("1000", "Pädiatrie"), ("1200", "Neonatologie"),
        ("1300", "Kinderchirurgie"), ("1400", "Lungen- und Bronchialheilkunde"), ("1500", "Allgemeine Chirurgie"),
        ("1600", "Unfallchirurgie"), ("1700", "Neurochirurgie"), ("1800", "Gefäßchirurgie"), ("1900", "Plastische Chirurgie"),
        ("2000", "Thoraxchirurgie"), ("2100", "Herzchirurgie"), ("2200", "Urologie"), ("2300", "Orthopädie"),
        ("2400", "Frauenheilkunde und Geburtshilfe"), ("2600", "Hals-, Nasen-, Ohrenheilkunde"), ("2700", "Augenheilkunde"),
        ("2800", "Neurologie"), ("2900", "Allgemeine Psychiatrie"), ("3000", "Kinder- und Jugendpsychiatrie"),
        ("3100", "Psychosomatik/Psychotherapie"), ("3300", "Strahlenheilkunde"), ("3400", "Dermatologie"),
        ("3500", "Zahn- und Kieferheilkunde, Mund- und Kieferchirurgie"), ("3600", "Intensivmedizin"),
        ("3700", "Sonstige Fachabteilung"),
    ],
    "Bundesland": [(k, n) for k, n in BUNDESLAENDER],
}
# Diagnosis groups make the catalogue folder a few hundred records long.
SCHLUESSEL["Diagnosegruppe"] = [
    ("%s%02d" % (kapitel, n), "Diagnosegruppe %s%02d" % (kapitel, n))
    for kapitel in "ABCDEFGHIJKLMNOQRSTZ" for n in range(0, 100, 4)
]

ORTE = ["Aachen", "Augsburg", "Bamberg", "Bielefeld", "Bochum", "Bonn", "Braunschweig", "Chemnitz",
        "Cottbus", "Darmstadt", "Dortmund", "Dresden", "Düsseldorf", "Erfurt", "Essen", "Freiburg",
        "Fürth", "Gießen", "Görlitz", "Göttingen", "Halle", "Hamm", "Hannover", "Heidelberg", "Jena",
        "Kassel", "Kiel", "Koblenz", "Köln", "Leipzig", "Lübeck", "Lüneburg", "Magdeburg", "Mainz",
        "Mannheim", "München", "Münster", "Nürnberg", "Oldenburg", "Osnabrück", "Paderborn", "Potsdam",
        "Regensburg", "Rostock", "Saarbrücken", "Schwerin", "Siegen", "Stuttgart", "Trier", "Ulm",
        "Weimar", "Würzburg", "Wuppertal", "Zwickau"]
STRASSEN = ["Hauptstraße", "Bahnhofstraße", "Gartenweg", "Schillerstraße", "Goethestraße",
            "Am Markt", "Kirchplatz", "Lindenallee", "Mühlenweg", "Schloßstraße", "Königsallee"]
ARTEN = {1: "AOK", 2: "BKK", 3: "IKK", 4: "Ersatzkasse", 5: "LKK", 6: "Knappschaft"}


def ik(klasse, region, lfd):
    """A nine-digit institution number with its check digit."""
    rumpf = "%02d%02d%04d" % (klasse, region, lfd)
    ziffern = [int(c) for c in rumpf[2:]]
    summe = 0
    for i, z in enumerate(ziffern):
        p = z * (2 if i % 2 == 0 else 1)
        summe += p // 10 + p % 10
    return rumpf + str(summe % 10)


def datum(jahr):
    return "01.%02d.%d" % (zufall.choice([1, 1, 1, 4, 7, 10]), jahr)


def main():
    with open(os.path.join(HIER, "katalog.json"), "w", encoding="utf-8") as f:
        json.dump(katalog, f, ensure_ascii=False, indent=2)
        f.write("\n")

    schreiben(os.path.join(LIEFERUNG, "DXImport.cfg"), [
        "; Stammdatenlieferung zum 1. Dezember 2026",
        "ImportName:DXImport_20261201",
        "Benoetigt:DXImport_20260601",
    ])

    kopf = ["( $REV: 7 $ )", "( $URL: stammdaten/lieferung/ImportStammDaten.kon $ )",
            "(#INCLUDE Verfahren.kon)", "(#INCLUDE Kataloge\\*.kon)",
            "(#INCLUDE Kostentraeger.kon)", "(#INCLUDE Fachabteilungen.kon)",
            "(Stammdaten für Krankenhäuser, Lieferung Dezember 2026)"]
    schreiben(os.path.join(DATEN, "ImportStammDaten.kon"), kopf)
    schreiben(os.path.join(DATEN, "ImportStammDatenVU.kon"), [
        "( $REV: 5 $ )", "( $URL: stammdaten/lieferung/ImportStammDatenVU.kon $ )",
        "(#INCLUDE Verfahren.kon)", "(#INCLUDE Kostentraeger.kon)",
        "(Stammdaten für Krankenkassen, Lieferung Dezember 2026)"])

    zeilen = ["( $REV: 3 $ )", "(Verfahren des Datenaustauschs nach § 301 SGB V)", "(#OPTION NONF)"]
    for kennung, name, richtung, frist in VERFAHREN:
        zeilen += ["", "[Verfahren]", "Kennung=" + kennung, "Bezeichnung=" + name,
                   "Richtung=" + richtung, "GueltigAb=01.01.2024", "Bearbeiter=Lieferant"]
        if frist:
            zeilen += ["<Termine>", "Frist=%d" % frist, "Einheit=Arbeitstage"]
    schreiben(os.path.join(DATEN, "Verfahren.kon"), zeilen)

    for i, (katalogname, eintraege) in enumerate(sorted(SCHLUESSEL.items()), start=1):
        zeilen = ["( $REV: %d $ )" % (i + 1), "(Schlüsselverzeichnis %s)" % katalogname]
        for schluessel, text in eintraege:
            zeilen += ["[Schlüssel]", "Katalog=" + katalogname, "Schluessel=" + schluessel,
                       "Bezeichnung=" + text, "GueltigAb=" + datum(2024)]
        schreiben(os.path.join(DATEN, "Kataloge", katalogname + ".kon"), zeilen)

    # Cost bearers: every office names the data acceptance office of its
    # group, which stands further down the file, so the file needs group mode.
    annahme = []
    kassen = []
    lfd = 100
    for region, (land, _) in enumerate(BUNDESLAENDER, start=1):
        for art, kurz in ARTEN.items():
            lfd += 1
            annahme.append((ik(10, region, lfd), "Datenannahmestelle %s %s" % (kurz, land), land))
    for n in range(2400):
        region = zufall.randrange(1, len(BUNDESLAENDER) + 1)
        art = zufall.choice(list(ARTEN))
        lfd += 1
        ort = zufall.choice(ORTE)
        kassen.append((ik(10, region, lfd), art, region, ort))

    zeilen = ["( $REV: 12 $ )", "(#GRUPPE#)", "(Kostenträger mit Datenannahmestellen)"]
    for nummer, art, region, ort in kassen:
        land = BUNDESLAENDER[region - 1][0]
        stelle = annahme[(region - 1) * len(ARTEN) + art - 1][0]
        zeilen += ["[Kostenträger]", "IK=" + nummer,
                   "Name=%s %s Geschäftsstelle %s" % (ARTEN[art], ort, nummer[4:8]),
                   "Kurzname.ADDIFNEW=%s %s" % (ARTEN[art], ort),
                   "Kassenart=" + (ARTEN[art] if art != 4 else "EK"),
                   "Bundesland=" + land,
                   "Strasse=%s %d" % (zufall.choice(STRASSEN), zufall.randrange(1, 120)),
                   "PLZ=%05d" % zufall.randrange(1067, 99999), "Ort=" + ort,
                   "GueltigAb=" + datum(zufall.choice([2019, 2021, 2023, 2025])),
                   "<Datenannahme>", "Verfahren=RECH", "Annahmestelle=" + stelle, "Entschluesselung=True",
                   "<Datenannahme>", "Verfahren=ENTL", "Annahmestelle=" + stelle, "Entschluesselung=True"]
    for nummer, name, land in annahme:
        zeilen += ["[Kostenträger]", "IK=" + nummer, "Name=" + name, "Kassenart=DAV",
                   "Bundesland=" + land, "GueltigAb=01.01.2019"]
    schreiben(os.path.join(DATEN, "Kostentraeger.kon"), zeilen)

    zeilen = ["( $REV: 4 $ )", "(Fachabteilungen der Standorte und ihre Verträge)"]
    fach = SCHLUESSEL["Fachabteilung"]
    for standort in range(770001, 770025):
        for schluessel, text in zufall.sample(fach, 20):
            zeilen += ["[Fachabteilung]", "Standort=%d" % standort, "Schluessel=" + schluessel,
                       "Bezeichnung=" + text, "Betten=%d" % zufall.randrange(12, 90),
                       "GueltigAb=" + datum(2025)]
            for nummer, _, _, _ in zufall.sample(kassen, 2):
                bereich = "PSY" if schluessel in ("2900", "3000", "3100") else "DRG"
                zeilen += ["<Vertraege>", "Kostentraeger=" + nummer, "Entgeltbereich=" + bereich,
                           "Basisfallwert=%d,%02d" % (zufall.randrange(4100, 4400), zufall.randrange(100))]
    schreiben(os.path.join(DATEN, "Fachabteilungen.kon"), zeilen)


if __name__ == "__main__":
    main()
