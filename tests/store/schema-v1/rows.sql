-- Rows in every table of a version-1 hotel database; the same text for both
-- dialects.

INSERT INTO SchemaVersion (Version) VALUES (1);

INSERT INTO RoomStateType (ID, State_Title) VALUES (0, '正常');
INSERT INTO RoomStateType (ID, State_Title) VALUES (1, '维修');

INSERT INTO CardType (ID, C_Title) VALUES (4, '客人卡');
INSERT INTO CardType (ID, C_Title) VALUES (10, '总控卡');

INSERT INTO KeyKindTable (KeyID, KeyKind) VALUES (4, '客人卡');
INSERT INTO KeyKindTable (KeyID, KeyKind) VALUES (10, '总控卡');

INSERT INTO AllCardSn (CardType, CardSn) VALUES (4, 17);
INSERT INTO AllCardSn (CardType, CardSn) VALUES (9, 3);

INSERT INTO RoomType (ID, Title, Size, Piece) VALUES (1, '标准间', 2, 188.5);
INSERT INTO RoomType (ID, Title, Size, Piece) VALUES (2, 'Suite ''A''', NULL, NULL);

INSERT INTO District (DistrictNumber, Notes) VALUES (1, '东区');
INSERT INTO District (DistrictNumber, Notes) VALUES (2, NULL);

INSERT INTO RoomInfo (Room, RoomStr, SystemRoomStr, Buiding, Floor, RoomNumber, RoomTypeStr, District, RoomState, CardSn)
VALUES (10101, '101', '010101', 1, 1, 1, '标准间', 1, 0, 5);
INSERT INTO RoomInfo (Room, RoomStr, SystemRoomStr, Buiding, Floor, RoomNumber, RoomTypeStr, District, RoomState, CardSn)
VALUES (10102, '102', '010102', 1, 1, 2, 'Suite ''A''', NULL, 1, 0);

INSERT INTO GuestInRecord (ID, GuestName, GuestID, Room, RoomStr, Rom, GuestInTime, GuestLeaveTime, LeaveTime,
    enOverride, InputUser, InputTime, MakeName, CardCounts)
VALUES (1, '张三', '110101199001011234', 10101, '101', '04000005', '2025-11-01 14:00:00', '2025-11-02 12:00:00',
    '2025-11-02 11:30:00', 1, 'admin', '2025-11-01 14:00:05', '系统管理员', 1);
INSERT INTO GuestInRecord (ID, GuestName, GuestID, Room, RoomStr, Rom, GuestInTime, GuestLeaveTime, LeaveTime,
    enOverride, InputUser, InputTime, MakeName, CardCounts)
VALUES (2, NULL, '', 10101, '101', '04000006', '2025-11-03 09:00:00', '2025-11-04 12:00:00', NULL, 0, 'qiantai',
    '2025-11-03 09:00:07', '前台', 2);

INSERT INTO MakeCardRecord (CardType, Rom, RoomStr, Room, Buiding, Floor, District, Holder, Explain, MakeUser,
    MakeName, StartTime, EndTime, enOverride, InputTime)
VALUES (4, '01010104000005', '101', NULL, NULL, NULL, NULL, '张三', '', 'admin', '系统管理员', '2025-11-01 14:00:00',
    '2025-11-02 12:00:00', 0, '2025-11-01 14:00:05');
INSERT INTO MakeCardRecord (CardType, Rom, RoomStr, Room, Buiding, Floor, District, Holder, Explain, MakeUser,
    MakeName, StartTime, EndTime, enOverride, InputTime)
VALUES (4, '01010104000006', '101', NULL, NULL, NULL, NULL, NULL, '续房', 'qiantai', '前台', '2025-11-03 09:00:00',
    '2025-11-04 12:00:00', 1, '2025-11-03 09:00:07');
INSERT INTO MakeCardRecord (CardType, Rom, RoomStr, Room, Buiding, Floor, District, Holder, Explain, MakeUser,
    MakeName, StartTime, EndTime, enOverride, InputTime)
VALUES (10, '10000003', NULL, NULL, 1, NULL, NULL, 'O''Brien', NULL, 'admin', '系统管理员', '2025-10-01 08:00:00',
    '2026-10-01 08:00:00', 1, '2025-10-01 08:00:30');

INSERT INTO OpenDoorRecord (RoomStr, Rom, OpenTime, CardType, CardTypeStr, CardHolderStr, MakeName)
VALUES ('101', '01010104000005', '2025-11-01 14:10:00', 4, '客人卡', '张三', '系统管理员');
INSERT INTO OpenDoorRecord (RoomStr, Rom, OpenTime, CardType, CardTypeStr, CardHolderStr, MakeName)
VALUES ('101', '10000003', '2025-11-01 15:00:00', 10, '总控卡', 'O''Brien', '系统管理员');

INSERT INTO Operator (ID, Staffer, StafferName, Pass, Branch, GroupID, CheckIn, CheckOut, ClearCard, TimeCard, LostCard,
    EmergentCard, MasterCard, BuildingCard, FloorCard, DistrictCard, SystemInfo, OperatorManage, DataCard, RoomType,
    RoomInfo, DistrictInfo)
VALUES (1, 'admin', '系统管理员', '123456', '********************', 0, TRUE, TRUE, TRUE, TRUE, TRUE, TRUE, TRUE, TRUE,
    TRUE, TRUE, TRUE, TRUE, TRUE, TRUE, TRUE, TRUE);
INSERT INTO Operator (ID, Staffer, StafferName, Pass, Branch, GroupID, CheckIn, CheckOut)
VALUES (2, 'qiantai', '前台', NULL, NULL, NULL, TRUE, TRUE);

INSERT INTO Groups (ID, GroupName) VALUES (1, '前台组');
