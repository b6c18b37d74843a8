// The main window and everything it owns, built in this order when the
// program starts. Positions are client pixels at 96 pixels per inch.
object Form1: TForm1
  Caption = 'quarlendemo - VeltranoLabs'
  ClientWidth = 978
  ClientHeight = 614
  BorderStyle = bsSingle
  Position = poScreenCenter
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  KeyPreview = True
  OldCreateOrder = False
  Visible = True
  OnCreate = FormCreate
  OnKeyDown = FormKeyDown
  object Label1: TLabel
    Left = 928
    Top = 80
    Width = 32
    Height = 13
    Caption = 'Label1'
  end
  object Label2: TLabel
    Left = 928
    Top = 96
    Width = 32
    Height = 13
    Caption = 'Label2'
  end
  object GLSceneViewer1: TGLSceneViewer
    Left = 0
    Top = 0
    Width = 881
    Height = 609
    Camera = GLCamera1
    Buffer.BackgroundColor = clNavy
    Buffer.AmbientColor.Color = (1, 1, 1, 1)
    Buffer.ColorDepth = cd16bits
    Buffer.FogEnvironment.FogStart = -4
    Buffer.FogEnvironment.FogEnd = 1000
    Buffer.FogEnvironment.FogDistance = fdEyeRadial
    FieldOfView = 147.0681762695313
    AfterRender = GLSceneViewer1AfterRender
    OnMouseDown = GLSceneViewer1MouseDown
    OnMouseMove = GLSceneViewer1MouseMove
    TabOrder = 0
    TabStop = False
  end
  object Button1: TButton
    Left = 891
    Top = 488
    Width = 85
    Height = 30
    Anchors = [akRight]
    Caption = 'zoom -'
    Font.Charset = GREEK_CHARSET
    Font.Color = clWindowText
    Font.Height = -12
    Font.Name = 'Tahoma'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 1
    OnClick = Button1Click
  end
  object Button2: TButton
    Left = 891
    Top = 564
    Width = 81
    Height = 45
    Anchors = [akRight]
    Caption = 'Exit'
    Font.Charset = GREEK_CHARSET
    Font.Color = clWindowText
    Font.Height = -12
    Font.Name = 'Tahoma'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 2
    OnClick = Button2Click
  end
  object Button3: TButton
    Left = 891
    Top = 112
    Width = 81
    Height = 65
    Anchors = [akRight]
    Caption = 'Spin'
    Font.Charset = GREEK_CHARSET
    Font.Color = clWindowText
    Font.Height = -16
    Font.Name = 'Tahoma'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 3
    OnClick = Button3Click
  end
  object Button4: TButton
    Left = 891
    Top = 518
    Width = 85
    Height = 30
    Anchors = [akRight]
    Caption = 'zoom +'
    Font.Charset = GREEK_CHARSET
    Font.Color = clWindowText
    Font.Height = -12
    Font.Name = 'Tahoma'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 4
    OnClick = Button4Click
  end
  object Button5: TButton
    Left = 891
    Top = 203
    Width = 85
    Height = 30
    Anchors = [akRight]
    Caption = 'Light1 OFF'
    Font.Charset = GREEK_CHARSET
    Font.Color = clWindowText
    Font.Height = -12
    Font.Name = 'Tahoma'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 5
    OnClick = Button5Click
  end
  object Button6: TButton
    Left = 891
    Top = 425
    Width = 85
    Height = 30
    Anchors = [akRight]
    Caption = 'zoom back'
    Font.Charset = GREEK_CHARSET
    Font.Color = clWindowText
    Font.Height = -12
    Font.Name = 'Tahoma'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 6
    OnClick = Button6Click
  end
  object Button7: TButton
    Left = 891
    Top = 234
    Width = 85
    Height = 31
    Anchors = [akRight]
    Caption = 'Light2 ON'
    Font.Charset = GREEK_CHARSET
    Font.Color = clWindowText
    Font.Height = -12
    Font.Name = 'Tahoma'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 7
    OnClick = Button7Click
  end
  object Button8: TButton
    Left = 891
    Top = 456
    Width = 85
    Height = 30
    Anchors = [akRight]
    Caption = 'zoom front'
    Font.Charset = GREEK_CHARSET
    Font.Color = clWindowText
    Font.Height = -12
    Font.Name = 'Tahoma'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 8
    OnClick = Button8Click
  end
  object Button9: TButton
    Left = 891
    Top = 329
    Width = 85
    Height = 30
    Anchors = [akRight]
    Caption = 'polygons-10'
    Font.Charset = GREEK_CHARSET
    Font.Color = clWindowText
    Font.Height = -12
    Font.Name = 'Tahoma'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 9
    OnClick = Button9Click
  end
  object Button10: TButton
    Left = 891
    Top = 297
    Width = 85
    Height = 30
    Anchors = [akRight]
    Caption = 'polygons-5'
    Font.Charset = GREEK_CHARSET
    Font.Color = clWindowText
    Font.Height = -12
    Font.Name = 'Tahoma'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 10
    OnClick = Button10Click
  end
  object Button11: TButton
    Left = 891
    Top = 361
    Width = 85
    Height = 30
    Anchors = [akRight]
    Caption = 'cylinders'
    Font.Charset = GREEK_CHARSET
    Font.Color = clWindowText
    Font.Height = -12
    Font.Name = 'Tahoma'
    Font.Style = [fsBold]
    ParentFont = False
    TabOrder = 11
    OnClick = Button11Click
  end
  object Panel1: TPanel
    Left = 0
    Top = 592
    Width = 353
    Height = 17
    Anchors = [akLeft, akBottom]
    BevelOuter = bvNone
    Caption = 'Hold and move left mouse button over reels, to move them in 3D'
    Color = clGreen
    Font.Charset = ANSI_CHARSET
    Font.Color = clWhite
    Font.Height = -11
    Font.Name = 'Tahoma'
    Font.Style = []
    ParentFont = False
    TabOrder = 12
    TabStop = False
  end
  object GLScene1: TGLScene
    object Objects: TGLDummyCube
      Position.Coordinates = (0, -2, -1, 1)
      Direction.Coordinates = (0.2164396, 0, 0.976296, 0)
      Up.Coordinates = (0, 1, 0, 0)
      Scale.Coordinates = (1.1, 1.2, 1.1, 0)
      TurnAngle = 12.5
      CubeSize = 1
      object GLCylinder1: TGLCylinder
        Material.Texture.Image.Picture.Data = @ReelStripBlue
        Material.Texture.TextureMode = tmModulate
        Material.Texture.Disabled = False
        Direction.Coordinates = (0, 0, 1, 0)
        Position.Coordinates = (-2.4, 0.5, 2, 1)
        Up.Coordinates = (1, 0, 0, 0)
        VisibilityCulling = vcNone
        BottomRadius = 2
        Height = 0.5
        Slices = 50
        Stacks = 5
        TopRadius = 2
      end
      object GLCylinder2: TGLCylinder
        Material.BlendingMode = bmTransparency
        Material.Texture.Image.Picture.Data = @ReelStripGreen
        Material.Texture.TextureMode = tmModulate
        Material.Texture.Disabled = False
        Position.Coordinates = (-1.8, 0.5, 2, 1)
        Up.Coordinates = (0.9999993, 0.00119479, 0, 0)
        BottomRadius = 2
        Height = 0.5
        Slices = 50
        TopRadius = 2
      end
      object GLCylinder3: TGLCylinder
        Material.BlendingMode = bmTransparency
        Material.Texture.Image.Picture.Data = @ReelStripBlue
        Material.Texture.TextureMode = tmModulate
        Material.Texture.Disabled = False
        Position.Coordinates = (-1.2, 0.5, 2, 1)
        Up.Coordinates = (0.9999993, 0.00119479, 0, 0)
        BottomRadius = 2
        Height = 0.5
        Slices = 50
        TopRadius = 2
      end
      object GLCylinder4: TGLCylinder
        Material.Texture.Image.Picture.Data = @ReelStripGreen
        Material.Texture.TextureMode = tmModulate
        Material.Texture.Disabled = False
        Position.Coordinates = (-0.6, 0.5, 2, 1)
        Up.Coordinates = (1, 0, 0, 0)
        VisibilityCulling = vcNone
        BottomRadius = 2
        Height = 0.5
        Slices = 50
        Stacks = 5
        TopRadius = 2
      end
      object GLCylinder5: TGLCylinder
        Material.Texture.Image.Picture.Data = @ReelStripBlue
        Material.Texture.TextureMode = tmModulate
        Material.Texture.Disabled = False
        Position.Coordinates = (0, 0.5, 2, 1)
        Up.Coordinates = (1, 0, 0, 0)
        VisibilityCulling = vcNone
        BottomRadius = 2
        Height = 0.5
        Slices = 50
        Stacks = 5
        TopRadius = 2
      end
      object GLCylinder6: TGLCylinder
        Material.Texture.Image.Picture.Data = @ReelStripGreen
        Material.Texture.TextureMode = tmModulate
        Material.Texture.Disabled = False
        Position.Coordinates = (0.6, 0.5, 2, 1)
        Up.Coordinates = (1, 0, 0, 0)
        VisibilityCulling = vcNone
        BottomRadius = 2
        Height = 0.5
        Slices = 50
        Stacks = 5
        TopRadius = 2
      end
      object GLCylinder7: TGLCylinder
        Material.Texture.Image.Picture.Data = @ReelStripBlue
        Material.Texture.TextureMode = tmModulate
        Material.Texture.Disabled = False
        Position.Coordinates = (1.2, 0.5, 2, 1)
        Up.Coordinates = (1, 0, 0, 0)
        VisibilityCulling = vcNone
        BottomRadius = 2
        Height = 0.5
        Slices = 50
        Stacks = 5
        TopRadius = 2
      end
      object GLCylinder8: TGLCylinder
        Material.Texture.Image.Picture.Data = @ReelStripGreen
        Material.Texture.TextureMode = tmModulate
        Material.Texture.Disabled = False
        Position.Coordinates = (1.8, 0.5, 2, 1)
        Up.Coordinates = (1, 0, 0, 0)
        VisibilityCulling = vcNone
        BottomRadius = 2
        Height = 0.5
        Slices = 50
        Stacks = 5
        TopRadius = 2
      end
      object GLCylinder9: TGLCylinder
        Material.Texture.Image.Picture.Data = @ReelStripBlue
        Material.Texture.TextureMode = tmModulate
        Material.Texture.Disabled = False
        Position.Coordinates = (2.4, 0.5, 2, 1)
        Up.Coordinates = (1, 0, 0, 0)
        VisibilityCulling = vcNone
        BottomRadius = 2
        Height = 0.5
        Slices = 50
        Stacks = 5
        TopRadius = 2
      end
      object panw: TGLCube
        Material.FrontProperties.Shininess = 64
        Material.Texture.Image.Picture.Data = @FeltPanel
        Material.Texture.TextureMode = tmModulate
        Material.Texture.EnvColor.Color = (0.8, 0.196078, 0.6, 1)
        Material.Texture.Disabled = False
        Position.Coordinates = (0, 2.6, 1, 1)
        CubeSize = (6, 0.05, 3.7)
      end
      object katw: TGLCube
        Material.Texture.Image.Picture.Data = @FeltPanel
        Material.Texture.EnvColor.Color = (0.8, 0.196078, 0.6, 1)
        Material.Texture.Disabled = False
        Position.Coordinates = (0, -1.6, 1.5, 1)
        CubeSize = (6, 0.05, 3.7)
      end
      object pisw: TGLCube
        Material.FrontProperties.Ambient.Color = (0.2, 0.2, 0.2, 0.325)
        Material.FrontProperties.Shininess = 64
        Material.Texture.Image.Picture.Data = @RockWall
        Material.Texture.EnvColor.Color = (0.8, 0.196078, 0.6, 1)
        Material.Texture.Disabled = False
        Position.Coordinates = (0, 0.3, -1, 1)
        CubeSize = (6, 4.8, 0.1)
      end
      object GLTree1: TGLTree
        Direction.Coordinates = (0, 0.9899495, 0.1414213, 0)
        Position.Coordinates = (3.2, 0, 3, 1)
        Scale.Coordinates = (1, 1, 1, 0)
        Up.Coordinates = (0, 0.1414213, -0.9899495, 0)
        Visible = False
      end
      object GLSpaceText1: TGLSpaceText
        Material.BlendingMode = bmModulate
        Material.Texture.Image.Picture.Data = @WoodGrain
        Material.Texture.EnvColor.Color = (0.498039, 1, 0, 1)
        Material.Texture.Disabled = False
        Direction.Coordinates = (0, 0.5, 0.8660254, 0)
        PitchAngle = 30
        Position.Coordinates = (-2, -1.8, 2, 1)
        Scale.Coordinates = (0.5, 0.5, 0.5, 0)
        Up.Coordinates = (0, 0.8660254, -0.5, 0)
        Visible = False
        ObjectsSorting = osNone
        VisibilityCulling = vcObjectBased
        Extrusion = 0.4
        Font.Name = 'Verdana'
        Text = 'QUARLEN 3D Demo'
      end
      object GLSpaceText2: TGLSpaceText
        Material.BackProperties.Diffuse.Color = (0.7, 0.7, 0.7, 1)
        Material.Texture.ImageBrightness = 5
        Material.Texture.TextureMode = tmBlend
        Material.Texture.EnvColor.Color = (0, 0, 0, 1)
        Material.Texture.NormalMapScale = 0.2
        Material.Texture.Disabled = False
        Direction.Coordinates = (0, 0.3420201, 0.9396926, 0)
        PitchAngle = 20
        Position.Coordinates = (-4, 3, 2, 1)
        Scale.Coordinates = (0.3, 0.4, 0.5, 0)
        Up.Coordinates = (0, 0.9396927, -0.34202, 0)
        ObjectsSorting = osNone
        VisibilityCulling = vcObjectBased
        Extrusion = 0.3
        Font.Name = 'Verdana'
        Text = 'www.veltranolabs.com'
      end
      object GLSphere1: TGLSphere
        Material.Texture.Image.Picture.Data = @DragonPicture
        Material.Texture.TextureMode = tmModulate
        Material.Texture.Disabled = False
        Direction.Coordinates = (0, -0.0, 1, 0)
        Position.Coordinates = (-2.5, -0.8, 3.6, 1)
        Scale.Coordinates = (1, 1, 1, 0)
        Visible = False
        Radius = 0.4
      end
      object GLSprite1: TGLSprite
        Material.Texture.Image.Picture.Data = @BannerPicture
        Material.Texture.TextureMode = tmBlend
        Material.Texture.FilteringQuality = tfAnisotropic
        Material.Texture.EnvColor.Color = (0, 0.502, 1, 1)
        Material.Texture.Disabled = False
        Position.Coordinates = (3, 3, 0, 1)
        Scale.Coordinates = (1, 1, 1, 0)
        ShowAxes = True
        Width = 2
        Height = 1
        NoZWrite = False
        MirrorU = False
        MirrorV = False
      end
    end
    object GLLightSource1: TGLLightSource
      Ambient.Color = (1, 1, 1, 1)
      ConstAttenuation = 1
      Position.Coordinates = (0, 10, 5, 1)
      SpotCutOff = 180
      SpotDirection.Coordinates = (0, 5, 5, 0)
    end
    object GLLightSource2: TGLLightSource
      ConstAttenuation = 1
      Diffuse.Color = (0, 1, 0, 1)
      Position.Coordinates = (-3, 2, 5, 1)
      Shining = False
      SpotCutOff = 180
    end
    object GLCamera1: TGLCamera
      DepthOfView = 100
      FocalLength = 90
      TargetObject = Objects
      Position.Coordinates = (2, 1.2, 9, 1)
    end
  end
  object AsyncTimer1: TAsyncTimer
    Interval = 1
    OnTimer = AsyncTimer1Timer
    ThreadPriority = tpNormal
  end
  object AsyncTimer2: TAsyncTimer
    Enabled = True
    Interval = 2
    OnTimer = AsyncTimer2Timer
    ThreadPriority = tpNormal
  end
  object Timer_zoomback: TTimer
    Enabled = False
    Interval = 20
    OnTimer = Timer_zoombackTimer
  end
  object Timer_zoomfront: TTimer
    Enabled = False
    Interval = 20
    OnTimer = Timer_zoomfrontTimer
  end
end
